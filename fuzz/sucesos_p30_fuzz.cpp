// Feeds arbitrary event answers, as a device would send them, to the protocol
// object's event record readers: octet 0 picks the format number, octet 1 is
// the record size, the rest are the records, held in a buffer of exactly
// their size. The answer is walked in each of the three device forms, every
// form reader takes the whole rest as one record, the rest also stands for
// normalised records given to the local conversions, and for the diagnostic
// answer file. Whatever they hold, nothing is read past a record and every
// local record keeps within its room.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "comms/ErrorP30.h"
#include "fuzz/fuzz_comun.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/sucesos_p30.h"

namespace {

constexpr const char kPerfil[] =
    "[{PROCOME30]\r\n"
    "FUZZSUCESOS,FUZZ\r\n"
    "# conjuntos de ajustes\r\n0\r\n"
    "# tipos de elementos de estado\r\n0\r\n"
    "# magnitudes no estandar\r\n0\r\n"
    "# formatos de sucesos\r\n6\r\n"
    "1\r\n3\r\nCP56TIME2A,SUCHORA,0\r\nUI16,SUCREGISTRO,0\r\nBS32ARRAY,SUCACTIVACIONES,0\r\n"
    "2\r\n7\r\nCP56TIME2A,SUCHORA,0\r\nUI16,SUCREGISTRO,0\r\nBS32ARRAY,SUCACTIVACIONES,0\r\n"
    "BS32ARRAY,SUCDESACTIVACIONES,0\r\nR32IEEESTD754,SUCMAGNITUD,300\r\nUI16,SUCMAGNITUD,511\r\n"
    "UI32,SUCMAGNITUD,2100\r\n"
    "127\r\n8\r\nCP56TIME2A,SUCHORA,0\r\nUI16,SUCREGISTRO,0\r\nBS32ARRAY,SUCACTIVACIONES,0\r\n"
    "BS32ARRAY,SUCDESACTIVACIONES,0\r\nUI8,SUCINFCH,0\r\nUI16,SUCUNIDADES,0\r\nR32IEEESTD754,SUCMAGNITUD,300\r\n"
    "R32IEEESTD754,SUCMAGNITUD,302\r\n"
    // Fields the normalised records cannot hold, and an unknown keyword.
    "3\r\n4\r\nCP56TIME2A,SUCHORA,0\r\nUI32,SUCREGISTRO,0\r\nBS64ARRAY,SUCACTIVACIONES,0\r\nUI16,OTRO,0\r\n"
    "4\r\n10\r\nUI8,SUCMAGNITUD,1\r\nUI8,SUCMAGNITUD,2\r\nUI8,SUCMAGNITUD,3\r\nUI8,SUCMAGNITUD,4\r\n"
    "UI8,SUCMAGNITUD,5\r\nUI8,SUCMAGNITUD,6\r\nUI8,SUCMAGNITUD,7\r\nUI8,SUCMAGNITUD,8\r\nUI8,SUCMAGNITUD,9\r\n"
    "BS8ARRAY,SUCACTIVACIONES,0\r\n"
    "5\r\n3\r\nUI8,SUCINFCH,0\r\nR32IEEESTD754,SUCMAGNITUD,7\r\nBS32ARRAY,SUCDESACTIVACIONES,0\r\n"
    "# conversion de sucesos\r\n4\r\n1,0,0,1\r\n1,2,5,3\r\n3,63,0,40\r\n0,0,0,9\r\n"
    "# formatos de historicos\r\n0\r\n"
    "# formatos de faltas\r\n0\r\n"
    "# ajustes del equipo\r\n0\r\n"
    "# estados del equipo\r\n0\r\n"
    "# ordenes\r\n0\r\n"
    "# registros de sucesos\r\n0\r\n"
    "# registros historicos\r\n0\r\n"
    "# registros de faltas\r\n0\r\n"
    "# oscilos\r\n0\r\n"
    "[}PROCOME30]\r\n";

constexpr int32_t kFormatos[] = {0, 1, 2, 127, 3, 4, 5, 9};
constexpr int32_t kFormas[] = {claves_p30::TPFICHEROPRO, claves_p30::TPFICHEROCP127, claves_p30::TPFICHEROCP30};

void Comprueba(bool cierto) {
  if (!cierto) std::abort();
}

class Objeto {
 public:
  Objeto() {
    const std::string path =
        fuzz::Entorno::Obten().Escribe("sucesos.prp", reinterpret_cast<const uint8_t*>(kPerfil), sizeof kPerfil - 1);
    Comprueba(p_.AbreConexion(&sesion_, &equipo_, path.c_str(), "", 16385, 2, 2049, 4, 0, nullptr, 0, nullptr));
    Comprueba(p_.tablas().campos_sucesos.num == 35);
  }
  CProtocoloP30& p() { return p_; }

 private:
  SESION_INT sesion_;
  PAR_EQ equipo_;
  CProtocoloP30 p_;
};

void CompruebaLocales(const std::vector<REGSUCESOS>& lista, int max_mags) {
  for (const REGSUCESOS& r : lista) {
    Comprueba(r.n_mags >= 0 && r.n_mags <= max_mags);
    Comprueba(r.posic_ac_des >= -1 && r.posic_ac_des < 64);
    Comprueba(r.convertido == (r.posic_ac_des == -1 ? 1 : 0));
  }
}

// The rest as one normalised record of each form.
template <class T>
T Normalizado(const uint8_t* datos, std::size_t n) {
  T r{};
  if (n > 0) std::memcpy(&r, datos, std::min(n, sizeof r));
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  static Objeto objeto;
  CProtocoloP30& p = objeto.p();
  if (n < 2) return 0;
  const int32_t formato = kFormatos[datos[0] % std::size(kFormatos)];
  const int32_t tam = datos[1];
  const std::vector<uint8_t> registros(datos + 2, datos + n);

  for (int32_t forma : kFormas) {
    LimpiaErrorP30();
    std::vector<REGSUCESOS> lista;
    const bool ok = p.ConvierteRespuestaSucesos(forma, formato, tam, registros, lista);
    CompruebaLocales(lista, forma == claves_p30::TPFICHEROCP127 ? MAX_MAGS_PPR0_CP127 : MAX_MAGS_PPR0);
    // A dropped record leaves code 32, unless a later event without
    // conversion entry noted its own.
    const int codigo = ObtenErrorP30()->codigo;
    if (!ok) Comprueba(codigo == ERR_SUCESOS_PPRi_PPR0 || codigo == ERR_CONVERSIONDESUCESONOENCONTRADA);
  }

  // Each reader on the rest as one record, in a buffer of its own size.
  const int32_t tam_total = static_cast<int32_t>(registros.size());
  const uint8_t* uno = registros.empty() ? nullptr : registros.data();
  int32_t usados = -1;
  REGSUCESO_PPR0_PRO pro;
  if (p.PPRi_2_PPR0SucesoPRO(uno, tam_total, formato, &usados, &pro)) Comprueba(pro.n_mags <= MAX_MAGS_PPR0);
  Comprueba(usados >= 0 && usados <= tam_total);
  REGSUCESO_PPR0 cp30;
  if (p.PPRi_2_PPR0SucesoCP30(uno, tam_total, formato, &usados, &cp30)) Comprueba(cp30.n_mags <= MAX_MAGS_PPR0);
  Comprueba(usados >= 0 && usados <= tam_total);
  REGSUCESO_PPR0_CP127 cp127;
  if (p.PPRi_2_PPR0SucesoCP127(uno, tam_total, formato, &usados, &cp127)) {
    Comprueba(cp127.n_mags <= MAX_MAGS_PPR0_CP127);
  }
  Comprueba(usados >= 0 && usados <= tam_total);

  // Arbitrary normalised records: a count beyond their room makes nothing.
  std::vector<REGSUCESOS> lista;
  const auto n_pro = Normalizado<REGSUCESO_PPR0_PRO>(registros.data(), registros.size());
  Comprueba(p.PPR0_2_GrupoSucesosLocal(n_pro, lista) == (n_pro.n_mags <= MAX_MAGS_PPR0));
  CompruebaLocales(lista, MAX_MAGS_PPR0);
  const auto n_cp30 = Normalizado<REGSUCESO_PPR0>(registros.data(), registros.size());
  Comprueba(p.PPR0_2_GrupoSucesosLocalCP30(n_cp30, lista) == (n_cp30.n_mags <= MAX_MAGS_PPR0));
  CompruebaLocales(lista, MAX_MAGS_PPR0);
  const auto n_cp127 = Normalizado<REGSUCESO_PPR0_CP127>(registros.data(), registros.size());
  Comprueba(p.PPR0_2_GrupoSucesosLocalCP127(n_cp127, lista) == (n_cp127.n_mags <= MAX_MAGS_PPR0_CP127));
  CompruebaLocales(lista, MAX_MAGS_PPR0_CP127);

  // The rest as the diagnostic answer file.
  const std::string path = entorno.Escribe("trama.txt", registros.data(), registros.size());
  uint8_t tam_trama = 0;
  std::vector<uint8_t> trama;
  if (LeeTramaSucesos(path.c_str(), &tam_trama, &trama)) {
    Comprueba(tam_trama >= 1 && trama.size() % tam_trama == 0 && trama.size() <= 1023);
  } else {
    Comprueba(trama.empty());
  }
  entorno.Olvida();
  return 0;
}
