// Reads a settings text the input gives, as an import of a ".pr3" file does:
// first its lines alone, then the values of every setting and logic block of
// the test profile (and of a few table prefixes), and writes what was read
// back to a text of its own, which must read again. Whatever the bytes,
// nothing is read or written outside a slot or a value, and a refused file
// changes no value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "fuzz/fuzz_comun.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/tablas_p30.h"

namespace {

// The protocol part of the test profile (data/pruebas), comments removed,
// with two bits of one bit string and a configuration block numbered past
// 255.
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
23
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
"AJ_BIT3",BIT,BS16ARRAY,TPAJNORMAL,0,0,1,0,0,10,3,NULL,""
"AJ_BIT9",BIT,BS16ARRAY,TPAJNORMAL,0,0,1,0,0,10,9,NULL,""
"CONF_E300",BYTE4ARRAY,BYTE4ARRAY,TPAJLOGICACONAVISO,0,0,300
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
        entorno.Escribe("texto_pr3.prp", reinterpret_cast<const uint8_t*>(kPerfil), sizeof kPerfil - 1);
    auto objeto = std::make_unique<CProtocoloP30>();
    static SESION_INT sesion;
    static PAR_EQ equipo;
    Comprueba(objeto->AbreConexion(&sesion, &equipo, path.c_str(), nullptr, 16385, 2, 2049, 4, 0, nullptr, 0,
                                   nullptr));
    return objeto;
  }();
  return *p;
}

// Every setting and logic block, bare and under the prefixes of tables 0 and
// 5, each name with a value the reading replaces or leaves.
void Nombres(const CProtocoloP30& p, CIdentificadorAjustes& lista) {
  std::vector<std::string> nombres;
  for (const DEF_AJUSTE& d : p.tablas().Ajustesequipo.v) {
    nombres.push_back(d.NombreAjuste);
    if (d.TipoAjuste == claves_p30::TPAJNORMAL) {
      nombres.push_back(std::string("SG0\\") + d.NombreAjuste);
      nombres.push_back(std::string("SG5\\") + d.NombreAjuste);
    }
  }
  Comprueba(lista.Inicializa(static_cast<int32_t>(nombres.size())));
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    std::snprintf(lista.Nombre(static_cast<int32_t>(i)), CIdentificadorAjustes::kTamNombre, "%s", nombres[i].c_str());
    CDatoAjuste& d = lista.DatosAjuste[i].Ajuste;
    d.Reserva(1);
    d.datos[0] = 0xEE;
    d.valido = 1;
  }
  lista.numeroajustes = static_cast<int32_t>(nombres.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  CProtocoloP30& p = Objeto();
  const std::string path = entorno.Escribe("entrada.pr3", datos, n);

  std::vector<CProtocoloP30::AJUSTE_PR3_MEM> ranuras;
  const bool bien = CProtocoloP30::LeeFicheroPR3(&ranuras, path.c_str());
  Comprueba(bien || ranuras.empty());
  Comprueba(ranuras.size() <= static_cast<std::size_t>(CProtocoloP30::kMaxLineasPR3));
  for (const CProtocoloP30::AJUSTE_PR3_MEM& r : ranuras) {
    Comprueba(!r.aj.empty() && r.aj.size() <= static_cast<std::size_t>(CProtocoloP30::kMaxTamAjustePR3));
    Comprueba(r.n_conjunto == 0 || (r.n_orden >= 0 && r.n_orden <= 255));
  }

  LimpiaErrorP30();
  CIdentificadorAjustes lista;
  Nombres(p, lista);
  Comprueba(p.LeeFicheroAjustes(lista, path.c_str()) == bien);
  for (int32_t i = 0; i < lista.numeroajustes; ++i) {
    const CDatoAjuste& d = lista.DatosAjuste[i].Ajuste;
    // A refused file leaves every value; a read one is whole or invalid.
    if (!bien) Comprueba(d.valido == 1 && d.tamanio == 1 && d.datos[0] == 0xEE);
    if (bien && d.valido != 0) Comprueba(d.datos != nullptr && d.tamanio > 0);
  }

  // What was read, written again: the reader takes whatever the writer writes.
  if (bien) {
    const std::string salida = (entorno.Carpeta() / "salida.pr3").string();
    Comprueba(p.VuelcaAjustes(lista, salida.c_str(), true));
    Comprueba(CProtocoloP30::LeeFicheroPR3(&ranuras, salida.c_str()));
  }
  entorno.Olvida();
  return 0;
}
