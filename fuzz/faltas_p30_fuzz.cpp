// Feeds arbitrary fault answers, as a device would send them, to the
// protocol object's fault records: octet 0 picks the device form (0 the fixed
// form, 1 format 127, 2 the announced formats, any other an unknown form),
// octet 1 is the announced format number, octets 2-3 the record size (little
// end); the rest are the records, held in a buffer of exactly their size.
// The profile's forms include fields wider than their room and formats with
// more entries than a record holds. Whatever the octets, every record must
// come out within its counts or be left out with code 40, and the records
// must then go through the magnitude passes and the list conversion.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "comms/ErrorP30.h"
#include "fuzz/fuzz_comun.h"
#include "model/falta_p30.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/registros.h"
#include "profiles/conversion_faltas.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/faltas_p30.h"

namespace {

constexpr const char kPerfil[] =
    "[{PROCOME30]\r\n"
    "FUZZFALTAS,FUZZ\r\n"
    "# conjuntos de ajustes\r\n0\r\n"
    "# tipos de elementos de estado\r\n0\r\n"
    "# magnitudes no estandar\r\n4\r\n"
    "7,FLOAT,UI16,OFFSETESCALADO,\"1.5,2\"\r\n"
    "9,INT,UI16,CONVERSIONENUMERADA,\"x,0,5,1,6\"\r\n"
    "8,HORA,CP56TIME2A,NULL,\"\"\r\n"
    "11,FLOAT,R32IEEESTD754,NULL,\"\"\r\n"
    "# formatos de sucesos\r\n0\r\n0\r\n"
    "# formatos de historicos\r\n0\r\n"
    "# formatos de faltas\r\n5\r\n"
    "127\r\n6\r\nCP56TIME2A,FALHORAI,0\r\nCP56TIME2A,FALHORAD,0\r\nCP56TIME2A,FALHORAF,0\r\n"
    "OS83ASCII,FALMAGNITUD,100\r\nR32IEEESTD754,FALMAGNITUD,7\r\nUI8,FALUNDISP,0\r\n0\r\n"
    "1\r\n11\r\nCP24HMS,FALHORAI,0\r\nBS32ARRAY,FALUNIDADES,0\r\nBS16ARRAY,FALUNIDADES,0\r\n"
    "BS32ARRAY,FALUNIDADES,0\r\nUI16,FALMAGPREFALTA,0\r\nR32IEEESTD754,FALMAGPOSFALTA,9\r\n"
    "R32IEEESTD754,FALMAGPOSFALTA,11\r\nOS84ASCII,FALMAGNITUD,101\r\nUI8,FALMAGNITUD,8\r\n"
    "UI8,NOUSADA,0\r\nCP56TIME2A,FALHORAF,0\r\n1\r\n0,1\r\n"
    // Fields wider than their room: a time of 8 octets, a value of 8, a unit
    // block of 8, a field of no fixed size.
    "2\r\n2\r\nBS64ARRAY,FALHORAI,0\r\nUI8,FALUNDISP,0\r\n0\r\n"
    "3\r\n3\r\nUI8,FALUNDISP,0\r\nBS64ARRAY,FALMAGNITUD,7\r\nBS64ARRAY,FALUNIDADES,0\r\n0\r\n"
    "4\r\n2\r\nUI8,FALUNDISP,0\r\nCPISUC,FALMAGPOSFALTA,1\r\n0\r\n"
    "# ajustes del equipo\r\n0\r\n"
    "# estados del equipo\r\n0\r\n"
    "# ordenes\r\n0\r\n"
    "# registros de sucesos\r\n0\r\n"
    "# registros historicos\r\n0\r\n"
    "# registros de faltas\r\n0\r\n"
    "# oscilos\r\n0\r\n"
    "[}PROCOME30]\r\n";

void Comprueba(bool cierto) {
  if (!cierto) std::abort();
}

// The object on the profile, with a device model of a pickup signal, a trip
// signal, a signal of another class and the fault-type and trip-type
// magnitudes.
class Objeto {
 public:
  Objeto() {
    const std::string path =
        fuzz::Entorno::Obten().Escribe("faltas.prp", reinterpret_cast<const uint8_t*>(kPerfil), sizeof kPerfil - 1);
    Comprueba(p_.AbreConexion(&sesion_, &equipo_, path.c_str(), "", 16385, 2, 2049, 4, 0, nullptr, 0, nullptr));
    ld_ = CreaLD();
    Comprueba(ld_ != nullptr);
    ld_->n_rec_sens = 3;
    ld_->p_rec_sens = NuevoRegistro<REC_SEN>(3);
    ld_->p_rec_sens[0] = REC_SEN{1024, 300, 'C', 'P', 'A', 16, -1, "ARR"};
    ld_->p_rec_sens[1] = REC_SEN{1025, 301, 'C', 'P', 'D', 40, -1, "DISP"};
    ld_->p_rec_sens[2] = REC_SEN{257, 1, 'C', 'N', 'E', -1, -1, ""};
    ld_->num_mag_tipofalta = 100;
    ld_->num_mag_tipodisparo = 101;
    p_.AsignaLD(ld_);
  }
  ~Objeto() {
    p_.AsignaLD(nullptr);
    LiberaLD(ld_);
  }
  CProtocoloP30& p() { return p_; }
  const LOGICAL_DEVICE* ld() const { return ld_; }

 private:
  SESION_INT sesion_;
  PAR_EQ equipo_;
  CProtocoloP30 p_;
  LOGICAL_DEVICE* ld_ = nullptr;
};

constexpr int32_t kFormas[] = {claves_p30::TPFICHEROCP30, claves_p30::TPFICHEROCP127, claves_p30::TPFICHEROPRO};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  static Objeto objeto;
  if (n < 4) return 0;
  const int32_t tipo = datos[0] < std::size(kFormas) ? kFormas[datos[0]] : 77;
  const int32_t formato = datos[1];
  const std::size_t tam = datos[2] | (datos[3] << 8);
  const std::size_t total = n - 4;
  auto registros = std::make_unique<uint8_t[]>(total == 0 ? 1 : total);
  if (total > 0) std::memcpy(registros.get(), datos + 4, total);

  LimpiaErrorP30();
  std::vector<REGFALTA_LOCAL> faltas;
  const bool ok = objeto.p().ConvierteRegistrosFaltas(registros.get(), total, tam, tipo, formato, faltas);
  if (!ok) Comprueba(CProtocoloP30::ObtenUltimoError(nullptr) == ERR_FALTAS_PPRi_PPR0);
  // Every record that came out is whole and at most one per record.
  Comprueba(faltas.size() <= (tam == 0 ? 0 : (total + tam - 1) / tam));
  for (const REGFALTA_LOCAL& f : faltas) {
    Comprueba(f.num_seniales <= MAX_SENIALES_FALTA && f.num_mags <= MAX_MAGS_FALTA &&
              f.num_mags_gen <= MAX_MAGS_GEN_FALTA);
    for (uint32_t i = f.num_seniales; i < MAX_SENIALES_FALTA; ++i) Comprueba(f.seniales[i].num_senial == 0);
    for (uint32_t i = 0; i < f.num_seniales; ++i) Comprueba(f.seniales[i].estado <= 1);
  }
  LimpiaErrorP30();
  if (!objeto.p().ConvierteMagnitudesFaltas(faltas)) {
    Comprueba(CProtocoloP30::ObtenUltimoError(nullptr) == ERR_MAGNITUD_NO_ESTANDAR);
  }
  for (REGFALTA_LOCAL& f : faltas) {
    ConvierteNumerosFaltaProc(&f, objeto.ld());
    FALTA_COM com{};
    ConvierteRegistroFaltaProc(&com, f);
    Comprueba(com.num_seniales == static_cast<int32_t>(f.num_seniales));
  }
  entorno.Olvida();
  return 0;
}
