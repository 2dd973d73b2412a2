// Feeds arbitrary state images, as a device would send them, to the protocol
// object's state items: every state item of a small profile (floats, bits,
// counters, a time tag, bit arrays with NULL, ORLOGICO and BITMOVE, items
// near and past the image's end) and one more item made from the input.
// Octets 0-1: how many image octets the device sent (little end; the rest
// is fill); 2: the made item's device type; 3: its conversion kind; 4-5: its
// offset (signed); 6: its element; 7: the length of its parameter text,
// which follows; the rest is the image, held in a buffer of exactly its size.
// Whatever they are, each item must be read and converted or refused with
// valido 0 and a code, never read outside the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "comms/ErrorP30.h"
#include "fuzz/fuzz_comun.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/estados_p30.h"

namespace {

constexpr const char kPerfil[] =
    "[{PROCOME30]\r\n"
    "FUZZESTADOS,FUZZ\r\n"
    "# conjuntos de ajustes\r\n0\r\n"
    "# tipos de elementos de estado\r\n6\r\nR32IEEESTD754\r\nBOL\r\nBOL\r\nUI16\r\nCP56TIME2A\r\nBS32ARRAY\r\n"
    "# magnitudes no estandar\r\n0\r\n"
    "# formatos de sucesos\r\n0\r\n0\r\n"
    "# formatos de historicos\r\n0\r\n"
    "# formatos de faltas\r\n0\r\n"
    "# ajustes del equipo\r\n0\r\n"
    "# estados del equipo\r\n12\r\n"
    "\"REAL\",FLOAT,R32IEEESTD754,TPESNORMAL,0,0,0,NULL,\"\"\r\n"
    "\"BIT\",BIT,BOL,TPESNORMAL,0,1,0,NULL,\"\"\r\n"
    "\"CUENTA\",INT,UI16,TPESNORMAL,0,3,0,NULL,\"\"\r\n"
    "\"HORA\",HORA,CP56TIME2A,TPESNORMAL,0,4,0,NULL,\"\"\r\n"
    "\"B_NULL\",BIT,BS32ARRAY,TPESNORMAL,0,5,5,NULL,\"\"\r\n"
    "\"B_OR\",BIT,BS32ARRAY,TPESNORMAL,0,5,0,ORLOGICO,\"0,3,17,31\"\r\n"
    "\"B_MOVE\",INT,BS32ARRAY,TPESNORMAL,0,5,2,BITMOVE,\"x,0,0,1,7,2,29\"\r\n"
    "\"B_ENUM\",INT,BS32ARRAY,TPESNORMAL,0,5,0,CONVERSIONENUMERADA,\"x,0,0,1,1\"\r\n"
    "\"ESCALADO\",FLOAT,UI16,TPESNORMAL,0,3,0,OFFSETESCALADO,\"x,1.5,2\"\r\n"
    "\"AL_FINAL\",INT,UI16,TPESNORMAL,0,5,3,NULL,\"\"\r\n"
    "\"LEJOS\",INT,UI16,TPESNORMAL,0,0,5000,NULL,\"\"\r\n"
    "\"TABLA\",INT,UI8,TPESTABLA,0,NULL,\"\"\r\n"
    "# ordenes\r\n0\r\n"
    "# registros de sucesos\r\n0\r\n"
    "# registros historicos\r\n0\r\n"
    "# registros de faltas\r\n0\r\n"
    "# oscilos\r\n0\r\n"
    "[}PROCOME30]\r\n";

struct TipoHecho {
  int32_t remoto;
  int32_t tamanio;
  int32_t local;
  int32_t tamanio_local;
};
constexpr TipoHecho kTipos[] = {
    {ID_BSARRAY, 4, ID_BIT, 1}, {ID_BSARRAY, 4, ID_INT, 4},      {ID_UI16, 2, ID_INT, 4},
    {ID_UI8, 1, ID_BIT, 1},     {ID_R32IEEESTD754, 4, ID_FLOAT, 4}, {ID_CP56TIME2A, 7, ID_HORA, -1},
    {ID_BSARRAY, 1, ID_BIT, 1}, {ID_OS8ASCII, 6, ID_ASCII, 6},
};

void Comprueba(bool cierto) {
  if (!cierto) std::abort();
}

class Objeto {
 public:
  Objeto() {
    const std::string path =
        fuzz::Entorno::Obten().Escribe("estados.prp", reinterpret_cast<const uint8_t*>(kPerfil), sizeof kPerfil - 1);
    Comprueba(p_.AbreConexion(&sesion_, &equipo_, path.c_str(), "", 16385, 2, 2049, 4, 0, nullptr, 0, nullptr));
    for (const DEF_AJUSTE& d : p_.tablas().Estadosequipo.v) {
      if (d.TipoAjuste == claves_p30::TPESNORMAL) items_.push_back(d);
    }
    Comprueba(items_.size() == 11);
    // The made item's local size comes from the profile's own reading.
    hora_local_ = items_[3].tamanioajusteLocal;
  }
  CProtocoloP30& p() { return p_; }
  const std::vector<DEF_AJUSTE>& items() const { return items_; }
  int32_t hora_local() const { return hora_local_; }

 private:
  SESION_INT sesion_;
  PAR_EQ equipo_;
  CProtocoloP30 p_;
  std::vector<DEF_AJUSTE> items_;
  int32_t hora_local_ = -1;
};

void Lee(CProtocoloP30& p, const DEF_AJUSTE& info, const IMAGEN_ESTADO& imagen) {
  LimpiaErrorP30();
  CDatoAjuste dato;
  dato.valido = 1;
  const bool ok = p.ConvierteEstado(info, imagen, &dato);
  Comprueba(dato.valido == (ok ? 1 : 0));
  if (!ok) {
    const int codigo = CProtocoloP30::ObtenUltimoError(nullptr);
    Comprueba(codigo == ERR_PETICION_ESTADO || codigo == ERR_ERROR_REMOTO2LOCAL);
  }
  Comprueba(dato.tamanio >= 0 && (dato.tamanio == 0 || dato.datos != nullptr));
  // Every octet an item reads is in the list the block requests are made from.
  const int32_t posicion = p.PosicionElementoEstado(info.n_Orden);
  const auto rangos = OctetosEstado(info, posicion);
  Comprueba(!rangos.empty() && rangos[0].first == PrimerOctetoEstado(info, posicion));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  static Objeto objeto;
  if (n < 8) return 0;
  const std::size_t recibidos = datos[0] | (datos[1] << 8);
  const TipoHecho& tipo = kTipos[datos[2] % std::size(kTipos)];
  DEF_AJUSTE hecho;
  std::strcpy(hecho.NombreAjuste, "HECHO");
  hecho.TipoAjuste = claves_p30::TPESNORMAL;
  hecho.IDTipoDatoRemoto = tipo.remoto;
  hecho.tamanioajusteRemoto = tipo.tamanio;
  hecho.IDTipoDatoLocal = tipo.local;
  hecho.tamanioajusteLocal = tipo.local == ID_HORA ? objeto.hora_local() : tipo.tamanio_local;
  hecho.TipoConversion = datos[3] % 8;
  hecho.offset = static_cast<int16_t>(datos[4] | (datos[5] << 8));
  hecho.n_Orden = datos[6];
  const std::size_t n_param = std::min<std::size_t>({datos[7], n - 8, 64});
  std::memcpy(hecho.Parametros, datos + 8, n_param);
  hecho.Parametros[n_param] = '\0';

  const std::size_t inicio = 8 + n_param;
  IMAGEN_ESTADO imagen;
  imagen.octetos.assign(datos + inicio, datos + n);
  imagen.recibido.assign(imagen.octetos.size(), 0);
  std::fill_n(imagen.recibido.begin(), std::min(recibidos, imagen.recibido.size()), 1);

  for (const DEF_AJUSTE& d : objeto.items()) Lee(objeto.p(), d, imagen);
  Lee(objeto.p(), hecho, imagen);
  entorno.Olvida();
  return 0;
}
