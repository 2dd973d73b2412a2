// Feeds arbitrary historical answers, as a device would send them, through
// the protocol object's conversions to the normalised and the local record,
// with a small profile of historical forms: time tags and pairs, narrow
// values after the time tag, a maximum twice before its minimum, more pairs
// than a record holds, fields too wide for their place, a field of no known
// kind and one of no fixed size.
// Octet 0: the answer's format (0 to 9); 1: its record size; the rest: the
// records. Whatever they are, a record converts within its room or is left
// out with its code, never read or written past either record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "fuzz/fuzz_comun.h"
#include "model/registros_historicos.h"
#include "protocol/ProtocoloP30.h"

namespace {

std::string Perfil() {
  std::string t =
      "[{PROCOME30]\r\n"
      "FUZZHISTORICOS,FUZZ\r\n"
      "# conjuntos de ajustes\r\n0\r\n"
      "# tipos de elementos de estado\r\n0\r\n"
      "# magnitudes no estandar\r\n0\r\n"
      "# formatos de sucesos\r\n0\r\n0\r\n"
      "# formatos de historicos\r\n7\r\n"
      "1\r\n6\r\nCP56TIME2A,HISHORA,0,0,0,0\r\n"
      "R32IEEESTD754,HISMAXMAGNITUD,1,2,3,4\r\nR32IEEESTD754,HISMINMAGNITUD,1,2,3,4\r\n"
      "R32IEEESTD754,HISMAXMAGNITUD,5,-1,-1,-1\r\nR32IEEESTD754,HISMAXMAGNITUD,6,-1,-1,-1\r\n"
      "R32IEEESTD754,HISMINMAGNITUD,6,-1,-1,-1\r\n"
      "2\r\n3\r\nUI16,HISMAXMAGNITUD,2049,0,0,0\r\nUI16,HISMINMAGNITUD,2049,0,0,0\r\nCP56TIME2A,HISHORA,0,0,0,0\r\n"
      "3\r\n35\r\nCP56TIME2A,HISHORA,0,0,0,0\r\n";
  for (int i = 0; i < 17; ++i) {
    t += "UI8,HISMAXMAGNITUD," + std::to_string(i) + ",0,0,0\r\n";
    t += "UI8,HISMINMAGNITUD," + std::to_string(i) + ",0,0,0\r\n";
  }
  t += "4\r\n3\r\nBYTE8ARRAY,HISHORA,0,0,0,0\r\nUI8,HISMAXMAGNITUD,1,0,0,0\r\nUI8,HISMINMAGNITUD,1,0,0,0\r\n"
       "5\r\n3\r\nCP56TIME2A,HISHORA,0,0,0,0\r\nBYTE6ARRAY,HISMAXMAGNITUD,1,0,0,0\r\nUI8,HISMINMAGNITUD,1,0,0,0\r\n"
       "6\r\n4\r\nUI16,NOUSADA,0,0,0,0\r\nCP56TIME2A,HISHORA,0,0,0,0\r\n"
       "UI8,HISMAXMAGNITUD,1,0,0,0\r\nUI8,HISMINMAGNITUD,1,0,0,0\r\n"
       "7\r\n2\r\nCP56TIME2A,HISHORA,0,0,0,0\r\nCPIINOUT,HISMAXMAGNITUD,1,0,0,0\r\n"
       "# formatos de faltas\r\n0\r\n"
       "# ajustes del equipo\r\n0\r\n"
       "# estados del equipo\r\n0\r\n"
       "# ordenes\r\n0\r\n"
       "# registros de sucesos\r\n0\r\n"
       "# registros historicos\r\n1\r\n"
       "\"HISTORICOS\",REGHISTORICOS,REGHISTORICOSPPR,TPFICHEROCP30,2,21\r\n"
       "# registros de faltas\r\n0\r\n"
       "# oscilos\r\n0\r\n"
       "[}PROCOME30]\r\n";
  return t;
}

void Comprueba(bool cierto) {
  if (!cierto) std::abort();
}

class Objeto {
 public:
  Objeto() {
    const std::string perfil = Perfil();
    const std::string path = fuzz::Entorno::Obten().Escribe(
        "historicos.prp", reinterpret_cast<const uint8_t*>(perfil.data()), perfil.size());
    Comprueba(p_.AbreConexion(&sesion_, &equipo_, path.c_str(), "", 16385, 2, 2049, 4, 0, nullptr, 0, nullptr));
    Comprueba(p_.tablas().campos_historicos.num == 6 + 3 + 35 + 3 + 3 + 4 + 2);
  }
  CProtocoloP30& p() { return p_; }

 private:
  SESION_INT sesion_;
  PAR_EQ equipo_;
  CProtocoloP30 p_;
};

bool RegistroValido(const REGHISTORICOS& r) {
  return r.n >= 0 && r.n <= CProtocoloP30::kMaxEntradasHistoricos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  static Objeto objeto;
  CProtocoloP30& p = objeto.p();
  if (n < 2) return 0;
  const uint8_t formato = static_cast<uint8_t>(datos[0] % 10);
  const uint8_t tam = datos[1];
  const std::vector<uint8_t> registros(datos + 2, datos + n);

  // The answer record by record.
  LimpiaErrorP30();
  std::vector<REGHISTORICOS> lista;
  const bool ok = p.ConvierteRespuestaHistoricos(formato, tam, registros, &lista);
  if (tam > 0) Comprueba(lista.size() <= (registros.size() + tam - 1) / tam);
  for (const REGHISTORICOS& r : lista) Comprueba(RegistroValido(r));
  if (!ok) {
    const int codigo = CProtocoloP30::ObtenUltimoError(nullptr);
    Comprueba(codigo == ERR_HISTORICOS_PPRi_PPR0 || codigo == ERR_HISTORICOS_PPR0_LOCAL ||
              codigo == ERR_PETICIONHISTORICOS);
  } else if (tam > 0) {
    Comprueba(lista.size() == (registros.size() + tam - 1) / tam);
  }

  // All the records as one, in a buffer of exactly their size.
  const std::vector<uint8_t> uno(registros);
  uint8_t ppr0[CProtocoloP30::TAM_REGHISTORICOSPPR];
  int32_t longitud = -1;
  if (p.PPRi_2_PPR0Historicos(uno.empty() ? nullptr : uno.data(), static_cast<int32_t>(uno.size()), formato,
                              &longitud, ppr0)) {
    Comprueba(longitud >= 0 && static_cast<std::size_t>(longitud) <= uno.size());
    Comprueba(ppr0[7] <= CProtocoloP30::kMaxEntradasHistoricos);
    REGHISTORICOS local;
    Comprueba(p.PPR0_2_HistoricosLocal(ppr0, &local) && RegistroValido(local));
  }

  // The records' first octets taken as a normalised record.
  uint8_t propio[CProtocoloP30::TAM_REGHISTORICOSPPR] = {};
  if (!registros.empty()) std::memcpy(propio, registros.data(), std::min(registros.size(), sizeof propio));
  REGHISTORICOS local;
  Comprueba(p.PPR0_2_HistoricosLocal(propio, &local) == (propio[7] <= CProtocoloP30::kMaxEntradasHistoricos));
  Comprueba(RegistroValido(local));

  // Without the device's model the numbers stay as they came.
  if (!lista.empty()) {
    const std::vector<REGHISTORICOS> antes = lista;
    Comprueba(!p.ConvierteMagnitudesHistoricos(lista));
    Comprueba(std::memcmp(antes.data(), lista.data(), lista.size() * sizeof(REGHISTORICOS)) == 0);
  }
  entorno.Olvida();
  return 0;
}
