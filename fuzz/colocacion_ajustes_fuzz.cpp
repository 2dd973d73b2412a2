// Takes settings out of and writes them into a group image the input gives,
// as a settings read or send does with what a device returned: the setting
// (one of the test profile's, every device type) and its place come from the
// input too. Octet 0 picks the setting, 1 its conversion kind (0 as the
// profile says, then none, BITMOVE, enumerated), 2 to 5 a new offset when
// octet 6 is odd, 7 the length of a parameter text that follows; then the
// announced image length beyond the bytes (octet), then the image. Whatever
// they are, nothing is read or written outside the image or the value, the
// image keeps its size and a refusal leaves the value invalid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/segmentos_cp30.h"
#include "fuzz/fuzz_comun.h"
#include "protocol/ProtocoloP30.h"

namespace {

// The protocol part of the test profile (data/pruebas), comments removed.
constexpr const char kPerfil[] = R"([{PROCOME30]
PRUEBAP3,PRUEBAP30
2
1
1
0
1
16
UI16
UI16
CPISUC
BOL
UI8
UI32
SI16
R32IEEESTD754
CP24HMS
CP56TIME2A
BS16ARRAY
BYTE4ARRAY
UI164ARRAY
OS816ASCII
CPISUC
BYTE6ARRAY
129
1
0
1
1
CPISUC
3
BOL
R32IEEESTD754
UI16
2
200,FLOAT,R32IEEESTD754,OFFSETESCALADO,"10,0.5"
201,INT,UI16,CONVERSIONMAGNITUD,""
1
1
7
CP56TIME2A,SUCHORA,0
UI16,SUCREGISTRO,0
BS32ARRAY,SUCACTIVACIONES,0
R32IEEESTD754,SUCMAGNITUD,200
BS32ARRAY,SUCDESACTIVACIONES,0
UI8,SUCINFCH,0
BS16ARRAY,SUCUNIDADES,0
5
10,0,0,1
10,1,0,2
11,0,0,3
32000,0,0,4
32001,0,5,5
1
2
3
CP56TIME2A,HISHORA,0,0,0,0
R32IEEESTD754,HISMAXMAGNITUD,1,2,3,4
R32IEEESTD754,HISMINMAGNITUD,5,6,7,8
1
3
9
BS32ARRAY,FALUNDISP,0
BS32ARRAY,FALUNIDADES,0
CP56TIME2A,FALHORAI,0
CP56TIME2A,FALHORAD,0
CP56TIME2A,FALHORAF,0
R32IEEESTD754,FALMAGNITUD,1
R32IEEESTD754,FALMAGPREFALTA,2
R32IEEESTD754,FALMAGPOSFALTA,3
UI8,NOUSADA,0
2
0,1
5,17
20
"AJ_UI16",UI16,UI16,TPAJNORMAL,0,0,1,0,0,0,0x0000,NULL,""
"AJ_INT16",INT16,UI16,TPAJNORMAL,0,0,1,0,0,1,0x0000,OFFSETESCALADO,"10,0.5"
"HAB_SUC_REGISTRO",BIT,CPISUC,TPAJNORMAL,0,0,1,0,0,2,0x0000,NULL,"11"
"AJ_BOL",BIT,BOL,TPAJNORMAL,0,0,1,0,0,3,0x0000,NULL,""
"AJ_UI8",UI8,UI8,TPAJNORMAL,0,0,1,0,0,4,0x0000,BITMOVE,"0,3"
"AJ_UI32",UIT,UI32,TPAJNORMAL,0,0,1,0,0,5,0x0000,CONVERSIONENUMERADA,"2,0,10,1,20"
"AJ_SI16",INT16,SI16,TPAJNORMAL,0,0,1,0,0,6,0x0000,CONSTANTE,"7"
"AJ_R32",FLOAT,R32IEEESTD754,TPAJNORMAL,0,0,1,0,0,7,0x0000,NULL,""
"AJ_HORA24",HORA24,CP24HMS,TPAJNORMAL,0,0,1,0,0,8,0x0000,NULL,""
"AJ_HORA",HORA,CP56TIME2A,TPAJNORMAL,0,0,1,0,0,9,0x0000,NULL,""
"AJ_BS16",BS16ARRAY,BS16ARRAY,TPAJNORMAL,0,0,1,0,0,10,0x0000,ORLOGICO,"0x0003"
"AJ_IP",DIRIP,BYTE4ARRAY,TPAJNORMAL,0,0,1,0,0,11,0x0000,NULL,""
"AJ_UI164",UI164ARRAY,UI164ARRAY,TPAJNORMAL,0,0,1,0,0,12,0x0000,NULL,""
"AJ_TEXTO",FLOAT,OS816ASCII,TPAJNORMAL,0,0,1,0,0,13,0x0000,NULL,""
"HAB_SUC_ORDINAL",BIT,CPISUC,TPAJNORMAL,0,0,1,0,0,14,0x0100,NULL,""
"AJ_MAC",DIRMAC,BYTE6ARRAY,TPAJNORMAL,0,0,1,0,0,15,0x0000,NULL,""
"HAB_SUC_ZONA2",BIT,CPISUC,TPAJNORMAL,0,0,129,0,0,0,0x0001,NULL,""
"LOG_EDIG",EDIG,LOGICA,TPAJLOGICA,0,0,0
"LOG_SDIG",SDIG,LOGICA,TPAJLOGICACONAVISO,0,0,17
"LOG_LEDS",LEDS,LOGICA,TPAJLOGICA,0,0,256
4
"EST_BOL",BIT,BOL,TPESNORMAL,1,0,0x0000,NULL,"EST_BOL"
"EST_MEDIDA",FLOAT,R32IEEESTD754,TPESNORMAL,2,1,0x0001,CONVERSIONMAGNITUD,""
"EST_SENIAL",INT,UI16,TPESNORMAL,3,2,0x0005,CONVERSIONSENIAL,""
"EST_TABLA",BIT,BOL,TPESTABLA,4,NULL,"tabla"
3
"ORD_NORMAL",BIT,BOL,TPORNORMAL,20,0,NULL,"ORD"
"ORD_HORA",HORA,CP56TIME2A,TPORHORA,21,NULL,""
"ORD_INOUT",BIT,CPIINOUT,TPORTABLA,22,NULL,""
2
"SUCESOS",REGSUCESOS,REGSUCESOSPPR,TPFICHEROCP30,1,20,"PT,TT"
"SUCESOS_B",REGSUCESOS,REGSUCESOSPPR,TPFICHEROCP30,1,23
2
"HISTORICOS",REGHISTORICOS,REGHISTORICOSPPR,TPFICHEROCP127,2,21
"HISTORICOS_OP",REGHISTORICOS,REGHISTORICOSPPR,TPFICHEROCP127,2,24,"TT,PT"
2
"FALTAS",REGFALTAS,REGFALTASPPR,TPFICHEROPRO,3,22
"FALTAS_OP",REGFALTAS,REGFALTASPPR,TPFICHEROPRO,3,25,"PP,PU"
2
"OSCILOS"
"OSCILOS_B",96,97
0
[}PROCOME30]
)";

void Comprueba(bool cierto) {
  if (!cierto) std::abort();
}

CProtocoloP30& Objeto() {
  static std::unique_ptr<CProtocoloP30> p = [] {
    fuzz::Entorno& entorno = fuzz::Entorno::Obten();
    const std::string path =
        entorno.Escribe("colocacion.prp", reinterpret_cast<const uint8_t*>(kPerfil), sizeof kPerfil - 1);
    auto objeto = std::make_unique<CProtocoloP30>();
    static SESION_INT sesion;
    static PAR_EQ equipo;
    Comprueba(objeto->AbreConexion(&sesion, &equipo, path.c_str(), nullptr, 16385, 2, 2049, 4, 0, nullptr, 0,
                                   nullptr));
    return objeto;
  }();
  return *p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  CProtocoloP30& p = Objeto();
  if (n < 9) return 0;
  std::vector<DEF_AJUSTE> ajustes;
  for (const DEF_AJUSTE& d : p.tablas().Ajustesequipo.v) {
    if (d.TipoAjuste == claves_p30::TPAJNORMAL) ajustes.push_back(d);
  }
  DEF_AJUSTE info = ajustes[datos[0] % ajustes.size()];
  switch (datos[1] % 4) {
    case 1: info.TipoConversion = CONV_NULL; break;
    case 2: info.TipoConversion = BITMOVE; break;
    case 3: info.TipoConversion = CONVERSIONENUMERADA; break;
    default: break;
  }
  if ((datos[6] & 1) != 0) {
    uint32_t offset = 0;
    std::memcpy(&offset, datos + 2, 4);
    info.offset = static_cast<int32_t>(offset);
  }
  std::size_t i = 8;
  const std::size_t l = std::min<std::size_t>(datos[7], n - i);
  if (l > 0) {
    const std::size_t k = std::min(l, sizeof info.Parametros - 1);
    std::memcpy(info.Parametros, datos + i, k);
    info.Parametros[k] = '\0';
  }
  i += l;
  const int extra = i < n ? datos[i++] % 4 : 0;
  const std::vector<uint8_t> recibida(datos + i, datos + n);

  CNJAJS cnj;
  cnj.conjunto = info.n_conjunto;
  GRUPO_UNIDAD_CNJ e;
  e.grupo = info.n_grupo;
  e.unidad = info.n_unidad;
  e.imagen = recibida;
  e.long_g_u = static_cast<int32_t>(recibida.size()) + extra;
  e.recibido = 1;
  cnj.grupoUnidad.push_back(e);
  cnj.ngruposUnidad = 1;

  LimpiaErrorP30();
  CDatoAjuste dato;
  dato.valido = 1;
  const bool leido = p.ExtraeAjuste(cnj, info, &dato);
  Comprueba(leido == (dato.valido != 0));
  Comprueba(dato.tamanio <= 0 || dato.datos != nullptr || !leido);
  Comprueba(cnj.grupoUnidad[0].imagen == recibida);

  // The value written back: what was read, or the image's first bytes.
  const int32_t tam = info.tamanioajusteLocal > 0 ? info.tamanioajusteLocal : 8;
  std::unique_ptr<uint8_t[]> valor(new uint8_t[static_cast<std::size_t>(tam)]());
  if (leido && dato.datos != nullptr) {
    std::memcpy(valor.get(), dato.datos, static_cast<std::size_t>(std::min(tam, dato.tamanio)));
  } else if (!recibida.empty()) {
    std::memcpy(valor.get(), recibida.data(), std::min<std::size_t>(static_cast<std::size_t>(tam), recibida.size()));
  }
  CDatoAjuste nuevo;
  nuevo.Apunta(valor.get(), tam, info.IDTipoDatoLocal);
  nuevo.valido = 1;
  const bool escrito = p.ColocaAjuste(cnj, info, &nuevo);
  Comprueba(escrito == (nuevo.valido != 0));
  Comprueba(cnj.grupoUnidad[0].imagen.size() == recibida.size());
  Comprueba(nuevo.datos == valor.get() || nuevo.datos == nullptr || nuevo.propio == 1);
  entorno.Olvida();
  return 0;
}
