// The file services against a device played from the input (see
// dispositivo_guion.h): the files by information number (report profile,
// general information, configuration, model code, user curve, language
// record, matriculation), file and logic sends with the device's verdict,
// the logic program in its checked block, the input/output configurations
// read and sent, the transformation ratios and the synchrophasor
// configuration. Whatever the device says, each must refuse or read, never
// overrun.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "comms/libCP30.h"
#include "fuzz/dispositivo_guion.h"

namespace {

// A private folder for the user curve the device sends, gone at exit.
class Carpeta {
 public:
  Carpeta() {
    std::error_code ec;
    std::string plantilla = (std::filesystem::temp_directory_path(ec) / "setara_fuzz_XXXXXX").string();
    if (!ec && ::mkdtemp(plantilla.data()) != nullptr) ruta_ = plantilla;
  }
  ~Carpeta() {
    if (!ruta_.empty()) ::rmdir(ruta_.c_str());
  }
  std::string Fichero(const char* nombre) const { return ruta_ + "/" + nombre; }

 private:
  std::string ruta_;
};

std::vector<uint8_t> Datos(std::size_t n) {
  std::vector<uint8_t> d(n);
  for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(i * 7 + 1);
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  static const Carpeta carpeta;
  BancoServicios b(datos, n);
  if (!b.valido()) return 0;
  const int v = b.variante();
  int time_out = 0;
  int too = 0;
  std::vector<uint8_t> fichero;
  switch (b.servicio() % 14) {
    case 0: PideFicheroPerfilInformeCP30_A179_INF10(b.datos(), 1, &fichero, &time_out); break;
    case 1: PideFicheroInformacionGeneralCP30_A179_INF11(b.datos(), 1, &fichero, &time_out); break;
    case 2: PideFicheroConfiguracionCP30_A179_INF12(b.datos(), 1, &fichero, &time_out); break;
    case 3: PideFicheroCP30_A179_INF13(b.datos(), 1, &fichero, &time_out); break;
    case 4: {
      const std::string ruta = carpeta.Fichero("curva.txt");
      PideFicheroCurvaUsuarioCP30_A179_INF14(b.datos(), 1, ruta.c_str(), &time_out);
      std::remove(ruta.c_str());
      break;
    }
    case 5: {
      uint8_t registro[TAM_REGISTRO_IDIOMA];
      uint32_t longitud = 0;
      ERROR_P30 error;
      PideFicheroIdiomaCP30_A179_INF16(b.sesion(), b.equipo(), registro, &longitud, &error);
      break;
    }
    case 6: PideFicheroMatriculaCP30_A179_INF101(b.datos(), 1, &fichero, &time_out); break;
    case 7: {
      const std::vector<uint8_t> f = Datos(600);
      EnviaFicheroGenerico(b.sesion(), b.equipo(), 7, f.data(), static_cast<uint32_t>(f.size()), &too, 254, false);
      break;
    }
    case 8: {
      const std::vector<uint8_t> f = Datos(300);
      EnviaFicheroConCrcCP30_A224(b.sesion(), b.equipo(), 2, f.data(), f.size(), &too);
      break;
    }
    case 9: PideLogicaCP30_A223(b.sesion(), b.equipo(), static_cast<uint8_t>(v % 4), &fichero, &time_out); break;
    case 10: {
      struct Lectura {
        uint8_t type_id;
        int id_esl;
        uint8_t fun;
      };
      const Lectura lecturas[] = {{155, 17, 254}, {181, 33, 254}, {181, 22, 255}, {181, 300, 254}};
      const Lectura& l = lecturas[v % 4];
      PideConfiguracionESLCP30_A155_A181(b.sesion(), b.equipo(), l.type_id, l.id_esl, &fichero, l.fun, &time_out);
      break;
    }
    case 11: {
      const std::vector<uint8_t> cfg = Datos(300);
      EnviaConfiguracionESLCP30(b.sesion(), b.equipo(), (v & 1) != 0 ? 155 : 181, (v & 1) != 0 ? 17 : 300,
                                cfg.data(), static_cast<uint32_t>(cfg.size()), &too);
      break;
    }
    case 12: PideRelacionesTransformacionCP30_A220(b.sesion(), b.equipo(), &fichero, &time_out); break;
    default: {
      ERROR_P30 error;
      PideConfiguracionSincrofasoresCP30_A230(b.sesion(), b.equipo(), &fichero, 5, &error);
      break;
    }
  }
  return 0;
}
