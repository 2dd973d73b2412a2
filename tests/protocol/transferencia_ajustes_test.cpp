// Settings read and sent by tables against the test relay playing the sample
// device LPDF7200 (or a copy of its profile changed for one case). Values are
// checked against the relay's own group images, converted here from the
// device form by the data types of the profile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/libCP30.h"
#include "comms/segmentos_cp30.h"
#include "core/TraceMaker.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "platform/message_bus.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"
#include "tests/protocol/equipo_rele_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Hex;

const std::string kPerfilMuestra = prueba::kDirPerfiles + "LPDF7200.prp";
constexpr int kTablas = 4;

// A request: names, and values for a send.
class Peticion {
 public:
  explicit Peticion(const std::vector<std::string>& nombres) {
    id_.Inicializa(std::max<int32_t>(1, static_cast<int32_t>(nombres.size())));
    for (std::size_t i = 0; i < nombres.size(); ++i) {
      std::snprintf(id_.Nombre(static_cast<int32_t>(i)), CIdentificadorAjustes::kTamNombre, "%s", nombres[i].c_str());
    }
    id_.numeroajustes = static_cast<int32_t>(nombres.size());
  }
  CIdentificadorAjustes& id() { return id_; }
  CDatoAjuste& operator[](std::size_t i) { return id_.DatosAjuste[i].Ajuste; }
  void Valor(std::size_t i, const std::vector<uint8_t>& v, int32_t tipo) {
    CDatoAjuste& d = (*this)[i];
    d.Reserva(static_cast<int32_t>(v.size()));
    std::memcpy(d.datos, v.data(), v.size());
    d.tipo = tipo;
    d.valido = 1;
  }
  std::string Hex(std::size_t i) {
    const CDatoAjuste& d = (*this)[i];
    return d.datos == nullptr || d.tamanio <= 0 ? "" : prueba::Hex(d.datos, static_cast<std::size_t>(d.tamanio));
  }

 private:
  CIdentificadorAjustes id_;
};

// Where a setting lies in its group image, by the sizes of the set table.
struct Lugar {
  DEF_AJUSTE info;
  std::size_t inicio = 0;
  std::size_t tam = 0;
};

// The local form of a device value, for the types of the sample device.
std::vector<uint8_t> ALocal(const DEF_AJUSTE& d, std::vector<uint8_t> r) {
  switch (d.IDTipoDatoLocal) {
    case ID_BIT: return {static_cast<uint8_t>(r.at(0) != 0 ? 1 : 0)};
    case ID_ASCII: r.push_back(0); return r;
    case ID_DIRIP:
    case ID_DIRMAC: std::reverse(r.begin(), r.end()); return r;
    case ID_HORA24:
      return {static_cast<uint8_t>(r.at(0) & 0x1F), static_cast<uint8_t>(r.at(1) & 0x3F),
              static_cast<uint8_t>(r.at(2) & 0x3F)};
    default: return r;  // numbers and byte strings travel as they are held
  }
}

std::vector<uint8_t> ARemoto(const DEF_AJUSTE& d, std::vector<uint8_t> l) {
  switch (d.IDTipoDatoLocal) {
    case ID_BIT: return {static_cast<uint8_t>(l.at(0) != 0 ? 1 : 0)};
    case ID_ASCII: l.resize(static_cast<std::size_t>(d.tamanioajusteRemoto)); return l;
    case ID_DIRIP:
    case ID_DIRMAC: std::reverse(l.begin(), l.end()); return l;
    default: return l;
  }
}

std::vector<uint8_t> Float(float f) {
  std::vector<uint8_t> b(4);
  std::memcpy(b.data(), &f, 4);
  return b;
}

std::string Prefijo(int tabla) {
  return tabla < 0 ? "" : "SG" + std::to_string(tabla) + "\\";
}

// The tracer window of a test: every trace line, and a hook on them.
class VentanaPrueba : public VentanaTraza {
 public:
  void Escribe(const std::string& t) override {
    texto += t;
    if (gancho) gancho(t);
  }
  void Restaura() override {}
  std::string texto;
  std::function<void(const std::string&)> gancho;
};

class Transferencia : public prueba::EquipoRele {
 protected:
  void TearDown() override {
    DestruyeTraceMaker();
    FijaFabricaVentanaTraza(nullptr);
    EquipoRele::TearDown();
  }

  // The boxes of building the model do not count.
  void ArrancaMuestra(const std::string& perfil = kPerfilMuestra) {
    Arranca(Descripcion(perfil), perfil);
    host().Clear();
  }

  // A copy of the sample profile with texts replaced.
  // mas_ajustes settings are added to the count of the device's settings.
  std::string PerfilCambiado(const std::vector<std::pair<std::string, std::string>>& cambios, int mas_ajustes = 0) {
    std::string t = prueba::LeeFichero(kPerfilMuestra);
    if (mas_ajustes != 0) {
      const std::string primero = "\r\n\"GEN_EN_SERVICIO\"";
      const std::size_t fin = t.find(primero);
      const std::size_t inicio = fin == std::string::npos ? fin : t.rfind("\r\n", fin - 1);
      EXPECT_NE(inicio, std::string::npos);
      if (inicio != std::string::npos) {
        const int cuenta = std::stoi(t.substr(inicio + 2, fin - inicio - 2));
        t.replace(inicio + 2, fin - inicio - 2, std::to_string(cuenta + mas_ajustes));
      }
    }
    for (const auto& [de, a] : cambios) {
      std::size_t p = t.find(de);
      EXPECT_NE(p, std::string::npos) << de;
      while (p != std::string::npos) {
        t.replace(p, de.size(), a);
        p = t.find(de, p + a.size());
      }
    }
    const std::string path = (dir() / "LPDF7200.prp").string();
    prueba::EscribeFichero(path, t);
    return path;
  }

  void Traza() {
    FijaFabricaVentanaTraza([this](bool) { return &ventana_; });
    ObtenTraceMaker()->Configura(nullptr, 10, 1, true);
    ActivaTraza(true, (dir() / "traza.txt").c_str());
  }

  Lugar LugarDe(const std::string& nombre) {
    Lugar l;
    EXPECT_TRUE(p30().GetAjusteInfo(nombre.c_str(), &l.info, "prueba", 1)) << nombre;
    for (const CONJUNTO_PROCOME& c : p30().tablas().conjuntos.v) {
      if (c.n_conjunto != l.info.n_conjunto) continue;
      for (const GRUPO_PROCOME& g : c.grupoUnidad) {
        if (g.n_grupo != l.info.n_grupo) continue;
        for (int32_t k = 0; k < l.info.n_Orden; ++k) l.inicio += static_cast<std::size_t>(g.Ajuste[k].tamanio);
        l.tam = static_cast<std::size_t>(g.Ajuste[static_cast<std::size_t>(l.info.n_Orden)].tamanio);
      }
    }
    return l;
  }

  std::vector<uint8_t> Imagen(int conjunto, int tabla, int grupo, int unidad) {
    return Estado("imagen " + std::to_string(conjunto) + " " + std::to_string(tabla) + " " + std::to_string(grupo) +
                  " " + std::to_string(unidad));
  }

  // The value the relay holds for a setting, in local form; table -1 is
  // the image asked without table.
  std::string ValorRele(const std::string& nombre, int tabla) {
    const Lugar l = LugarDe(nombre);
    const std::vector<uint8_t> img = Imagen(l.info.n_conjunto, tabla + 1, l.info.n_grupo, l.info.n_unidad);
    EXPECT_GE(img.size(), l.inicio + l.tam) << nombre;
    if (img.size() < l.inicio + l.tam) return "";
    return Hex(ALocal(l.info, std::vector<uint8_t>(img.begin() + static_cast<long>(l.inicio),
                                                   img.begin() + static_cast<long>(l.inicio + l.tam))));
  }

  std::vector<std::string> NombresAjustes() {
    std::vector<std::string> r;
    for (const DEF_AJUSTE& d : p30().tablas().Ajustesequipo.v) {
      if (d.TipoAjuste == claves_p30::TPAJNORMAL) r.emplace_back(d.NombreAjuste);
    }
    return r;
  }

  VentanaPrueba ventana_;
};

TEST_F(Transferencia, EveryTableIsReadByBareAndPrefixedNamesInAsFewRequestsAsTheLimitAllows) {
  ArrancaMuestra();
  prueba::LineaEstado estado;
  platform::SetMainWindow(estado.Create());
  const std::vector<std::string> ajustes = NombresAjustes();
  ASSERT_EQ(ajustes.size(), 107u);  // the logic items go apart
  std::vector<std::string> nombres;
  std::vector<int> tablas;
  for (int t = -1; t < kTablas; ++t) {
    for (const std::string& a : ajustes) {
      nombres.push_back(Prefijo(t) + a);
      tablas.push_back(t);
    }
  }
  Peticion p(nombres);
  ASSERT_TRUE(p30().LeeAjustes(1, p.id())) << ObtenErrorP30()->texto;
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    SCOPED_TRACE(nombres[i]);
    const std::string acro = nombres[i].substr(Prefijo(tablas[i]).size());
    EXPECT_EQ(p[i].valido, 1);
    EXPECT_EQ(p[i].tipo, LugarDe(acro).info.IDTipoDatoLocal);
    EXPECT_EQ(p.Hex(i), ValorRele(acro, tablas[i]));
  }
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TAREA_NO_COMPLETADA);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // Bare names with table byte 0, table k with k + 1; the three groups of
  // set 2 (181, 34 and 1 bytes) fit one answer of 250.
  std::vector<std::string> esperadas;
  for (int t = 0; t <= kTablas; ++t) {
    esperadas.push_back("c=1 t=" + std::to_string(t) + " (1,0)(30,0)");
    esperadas.push_back("c=2 t=" + std::to_string(t) + " (1,0)(2,0)(30,0)");
  }
  const auto asdus = AsdusRecibidos();
  EXPECT_EQ(PeticionesConjunto(asdus), esperadas);
  EXPECT_EQ(asdus.size(), esperadas.size());

  ASSERT_FALSE(estado.textos.empty());
  EXPECT_NE(std::find(estado.textos.begin(), estado.textos.end(), ":535Pet.ajustes"), estado.textos.end())
      << testing::PrintToString(estado.textos);
  EXPECT_EQ(estado.textos.back(), ".535");
}

TEST_F(Transferencia, ChangedValuesAreSentInEveryTableAndReadBack) {
  ArrancaMuestra();
  struct Cambio {
    const char* nombre;
    std::function<std::vector<uint8_t>(int)> valor;
  };
  const Cambio cambios[] = {
      {"GEN_FREC", [](int t) { return Float(50.0f + static_cast<float>(t)); }},
      {"GEN_NOMBRE",
       [](int t) {
         std::vector<uint8_t> v(34, 0);
         const std::string s = "EQUIPO T" + std::to_string(t + 1);
         std::copy(s.begin(), s.end(), v.begin());
         return v;
       }},
      {"COM_IP", [](int t) { return std::vector<uint8_t>{10, 0, static_cast<uint8_t>(t + 1), 1}; }},
      {"COM_HORA_SINCRO", [](int t) { return std::vector<uint8_t>{12, 30, static_cast<uint8_t>(t + 1)}; }},
      {"OSC_MASC_CANALES", [](int t) { return std::vector<uint8_t>(8, static_cast<uint8_t>(0x11 * (t + 1))); }},
      {"Z1_HAB", [](int t) { return std::vector<uint8_t>{static_cast<uint8_t>((t + 1) % 2)}; }},
      {"Z1_X", [](int t) { return Float(1.5f + static_cast<float>(t)); }},
      {"R79_CICLOS", [](int t) { return std::vector<uint8_t>{static_cast<uint8_t>(t + 1), 0}; }},
  };
  // The images before, and what they must become.
  std::map<std::vector<int>, std::vector<uint8_t>> esperadas;
  for (int t = 0; t <= kTablas; ++t) {
    for (const auto& gu : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 2}}) {
      esperadas[{gu.first, t, gu.second}] = Imagen(gu.first, t, gu.second, 0);
    }
  }
  std::vector<std::string> nombres;
  std::vector<std::vector<uint8_t>> valores;
  for (int t = -1; t < kTablas; ++t) {
    for (const Cambio& c : cambios) {
      nombres.push_back(Prefijo(t) + c.nombre);
      valores.push_back(c.valor(t));
      const Lugar l = LugarDe(c.nombre);
      std::vector<uint8_t>& img = esperadas[{l.info.n_conjunto, t + 1, l.info.n_grupo}];
      const std::vector<uint8_t> remoto = ARemoto(l.info, valores.back());
      ASSERT_EQ(remoto.size(), l.tam) << c.nombre;
      std::copy(remoto.begin(), remoto.end(), img.begin() + static_cast<long>(l.inicio));
    }
  }
  Peticion envio(nombres);
  for (std::size_t i = 0; i < nombres.size(); ++i) envio.Valor(i, valores[i], -1);
  prueba::LineaEstado estado;
  platform::SetMainWindow(estado.Create());
  ASSERT_TRUE(p30().EnviaAjustes(1, envio.id(), "Enviando")) << ObtenErrorP30()->texto;
  EXPECT_NE(std::find(estado.textos.begin(), estado.textos.end(), ":40Enviando"), estado.textos.end())
      << testing::PrintToString(estado.textos);
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TAREA_NO_COMPLETADA);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    SCOPED_TRACE(nombres[i]);
    EXPECT_EQ(envio[i].valido, 1);
    EXPECT_EQ(envio.Hex(i), Hex(valores[i]));  // read back from the images sent
  }
  for (const auto& [clave, imagen] : esperadas) {
    SCOPED_TRACE(testing::PrintToString(clave));
    EXPECT_EQ(Hex(Imagen(clave[0], clave[1], clave[2], 0)), Hex(imagen));
  }
  // Each set: asked, sent, and the change ordered (INF 165).
  const auto asdus = AsdusRecibidos();
  std::vector<int> tipos;
  for (const auto& a : asdus) {
    tipos.push_back(a[0]);
    if (a[0] == 120) {
      EXPECT_EQ(a[5], 165);
    }
  }
  std::vector<int> ciclo;
  for (int i = 0; i < 2 * (kTablas + 1); ++i) ciclo.insert(ciclo.end(), {67, 65, 120});
  EXPECT_EQ(tipos, ciclo);

  Peticion lectura(nombres);
  ASSERT_TRUE(p30().LeeAjustes(1, lectura.id()));
  for (std::size_t i = 0; i < nombres.size(); ++i) EXPECT_EQ(lectura.Hex(i), Hex(valores[i])) << nombres[i];
}

// A refused set fails the send and gets no change order: the device keeps
// its values, and the send's record says so with the refusal's code.
TEST_F(Transferencia, ARefusedSetIsRecordedAndItsValuesStayValid) {
  ArrancaMuestra();
  const std::vector<uint8_t> antes = Imagen(2, 0, 1, 0);
  Orden("rechaza 1 65 204");
  Mask_TOO_asdu66() = 0;
  Peticion p({"Z1_X"});
  p.Valor(0, Float(9.0f), ID_FLOAT);
  EXPECT_FALSE(p30().EnviaAjustes(1, p.id(), nullptr));
  EXPECT_EQ(ObtenErrorP30()->codigo, 204);
  const ENVIO_TABLAS_AJUSTES& envio = EnvioTablasAjustes();
  EXPECT_EQ(envio.fallo, FALLO_ENVIO_TOO);
  EXPECT_EQ(envio.codigo, 204);
  ASSERT_EQ(envio.tablas.size(), 1u);
  EXPECT_EQ(envio.tablas[0].estado, TABLA_SIN_CAMBIO);
  EXPECT_EQ(rele().Pregunta("estado 1 ordenes").find("120/165/"), std::string::npos);
  EXPECT_EQ(Mask_TOO_asdu66(), 0x0001u);
  EXPECT_EQ(p[0].valido, 1);
  EXPECT_EQ(p.Hex(0), Hex(Float(9.0f)));
  EXPECT_EQ(Imagen(2, 0, 1, 0), antes);
}

// A set one of whose values cannot be placed in the device's image (a value
// shorter than its type) is not sent: it would carry the device's old value
// in that place. No settings set (ASDU 65) nor change order follows its
// request, the device keeps the set's other value too, and the send's record
// says the table kept its values.
TEST_F(Transferencia, ASetWithAValueThatCannotBePlacedIsNotSent) {
  ArrancaMuestra();
  struct Caso {
    const char* nombre;
    std::vector<uint8_t> valor;
  };
  const Caso casos[] = {
      {"GEN_LONGITUD", {0x00, 0x40}},  // a real of two octets
      {"RT_TENSION", {0x01}},          // a 32-bit number of one
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::vector<uint8_t> antes = Imagen(1, 0, 1, 0);
    AsdusRecibidos();
    Peticion p({"GEN_FREC", c.nombre});
    p.Valor(0, Float(55.0f), ID_FLOAT);
    p.Valor(1, c.valor, -1);
    EXPECT_FALSE(p30().EnviaAjustes(1, p.id(), nullptr));
    EXPECT_EQ(TiposRecibidos(), std::vector<int>{67});
    EXPECT_EQ(Imagen(1, 0, 1, 0), antes);
    EXPECT_EQ(p[1].valido, 0);
    const ENVIO_TABLAS_AJUSTES& envio = EnvioTablasAjustes();
    EXPECT_EQ(envio.fallo, FALLO_ENVIO_OTRO);
    ASSERT_EQ(envio.tablas.size(), 1u);
    EXPECT_EQ(envio.tablas[0].estado, TABLA_SIN_CAMBIO);
  }
}

TEST_F(Transferencia, SilenceEndsTheTransferWithTheLinkLost) {
  ArrancaMuestra();
  const std::vector<uint8_t> antes = Imagen(2, 0, 1, 0);
  struct Caso {
    const char* que;
    bool en_el_envio;
    std::vector<int> tipos;
  };
  // The device goes silent at once, or once the set was read and is being
  // sent. The first read gave up on the set's answer, which the device
  // gives again: the second asks it again before it sends.
  for (const Caso& c : {Caso{"asking the set", false, {67}}, Caso{"sending the set", true, {67, 65}}}) {
    SCOPED_TRACE(c.que);
    LimpiaErrorP30();
    Orden("silencio 0");
    ventana_.gancho = nullptr;
    if (c.en_el_envio) {
      Traza();
      ventana_.gancho = [this](const std::string& linea) {
        if (linea.rfind("EnviaConjuntoAjustesCP30_A065,c=2,t=0", 0) == 0) Orden("silencio 100");
      };
    } else {
      Orden("silencio 100");
    }
    Peticion p({"Z1_X", "R79_CICLOS"});
    p.Valor(0, Float(7.0f), ID_FLOAT);
    p.Valor(1, {3, 0}, ID_UI16);
    EXPECT_FALSE(p30().EnviaAjustes(1, p.id(), nullptr));
    EXPECT_EQ(ObtenErrorP30()->codigo, ERR_NOCONEXION);
    std::vector<int> tipos = TiposRecibidos();
    tipos.erase(std::unique(tipos.begin(), tipos.end()), tipos.end());  // tries of one message
    EXPECT_EQ(tipos, c.tipos);
    EXPECT_EQ(Imagen(2, 0, 1, 0), antes);
    DestruyeTraceMaker();
  }
}

TEST_F(Transferencia, ADeviceBusyToTheEndLeavesTheSetRequestError) {
  ArrancaMuestra();
  Orden("ocupado 100");
  Peticion p({"Z1_X", "R79_CICLOS", "GEN_FREC"});
  EXPECT_FALSE(p30().LeeAjustes(1, p.id()));
  Orden("ocupado 0");
  const ERROR_P30 e = *ObtenErrorP30();
  EXPECT_EQ(e.codigo, ERR_PETICION_CONJUNTO_AJUSTES);
  EXPECT_EQ(std::string(e.texto).rfind("tbl=0, cto=1, grp=1,  (Lin=", 0), 0u) << e.texto;
  EXPECT_EQ(e.detalle[0], 1);  // the set and its entries
  EXPECT_EQ(e.detalle[1], 1);
  // The transfer ends there: set 2 is not asked.
  const std::vector<std::string> peticiones = PeticionesConjunto(AsdusRecibidos());
  EXPECT_TRUE(std::all_of(peticiones.begin(), peticiones.end(),
                          [](const std::string& t) { return t == "c=1 t=0 (1,0)"; }))
      << testing::PrintToString(peticiones);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(p[i].valido, 0);
}

// States go to their own list and are never asked as a settings set.
TEST_F(Transferencia, StatesAreNotAskedWithTheSettings) {
  ArrancaMuestra();
  Peticion p({"IA", "Z1_X", "SG1\\IA", "SG1\\Z1_X"});
  p30().LeeAjustes(1, p.id());
  EXPECT_EQ(p.Hex(1), ValorRele("Z1_X", -1));
  EXPECT_EQ(p.Hex(3), ValorRele("Z1_X", 1));
  EXPECT_EQ(PeticionesConjunto(AsdusRecibidos()), (std::vector<std::string>{"c=2 t=0 (1,0)", "c=2 t=2 (1,0)"}));
}

// A logic block named with a table prefix is read once, for its bare name;
// on a model that sends logic in two steps it counts twice in the progress.
TEST_F(Transferencia, LogicNamesGoToTheLogicListWhateverTheirPrefix) {
  ArrancaMuestra();
  prueba::LineaEstado estado;
  platform::SetMainWindow(estado.Create());
  Peticion p({"LOG_ENTRADAS", "Z1_X", "SG0\\LOG_ENTRADAS"});
  p[2].tipo = 55;
  EXPECT_TRUE(p30().LeeAjustes(1, p.id())) << ObtenErrorP30()->texto;
  EXPECT_EQ(p[0].valido, 1);
  EXPECT_GT(p[0].tamanio, 0);
  EXPECT_EQ(p[2].tipo, 55);  // as the caller gave it
  EXPECT_EQ(p[2].datos, nullptr);
  EXPECT_EQ(p.Hex(1), ValorRele("Z1_X", -1));
  EXPECT_EQ(PeticionesConjunto(AsdusRecibidos()), std::vector<std::string>{"c=2 t=0 (1,0)"});
  EXPECT_NE(std::find(estado.textos.begin(), estado.textos.end(), ":3Pet.ajustes"), estado.textos.end())
      << testing::PrintToString(estado.textos);

  ld()->tipo_equipo = TIPO_XUM;
  std::snprintf(equipo_.identificador, sizeof equipo_.identificador, "%s", "XUMA00000000000B");
  estado.textos.clear();
  Peticion q({"LOG_ENTRADAS", "Z1_X"});
  p30().LeeAjustes(1, q.id());
  EXPECT_NE(std::find(estado.textos.begin(), estado.textos.end(), ":3Pet.ajustes"), estado.textos.end())
      << testing::PrintToString(estado.textos);
}

TEST_F(Transferencia, ASerialLineCarriesTheSameTransfers) {
  Arranca(Descripcion(kPerfilMuestra), kPerfilMuestra, "", prueba::ReleProceso::Linea::Pty);
  Peticion envio({"GEN_NOMBRE", "SG2\\Z1_X"});
  std::vector<uint8_t> texto(34, 0);
  texto[0] = 'P';
  texto[1] = 'T';
  envio.Valor(0, texto, ID_ASCII);
  envio.Valor(1, Float(2.25f), ID_FLOAT);
  ASSERT_TRUE(p30().EnviaAjustes(1, envio.id(), nullptr)) << ObtenErrorP30()->texto;
  Peticion lectura({"GEN_NOMBRE", "SG2\\Z1_X", "Z1_X"});
  ASSERT_TRUE(p30().LeeAjustes(1, lectura.id()));
  EXPECT_EQ(lectura.Hex(0), Hex(texto));
  EXPECT_EQ(lectura.Hex(1), Hex(Float(2.25f)));
  EXPECT_EQ(lectura.Hex(2), ValorRele("Z1_X", -1));
  EXPECT_EQ(ValorRele("GEN_NOMBRE", -1), Hex(texto));
  EXPECT_EQ(ValorRele("Z1_X", 2), Hex(Float(2.25f)));
}

TEST_F(Transferencia, NamesThatAreNoSettingOfTheDeviceAreRefusedAndTheRestTransferred) {
  ArrancaMuestra();
  Peticion p({"VACANTE", "NO_EXISTE", "SG4\\Z1_X", "SG01\\Z1_X", "SG-1\\Z1_X", "Z1_X", "SG0\\VACANTE"});
  p[1].valido = 1;
  EXPECT_FALSE(p30().LeeAjustes(1, p.id()));
  for (std::size_t i : {0, 1, 2, 3, 4, 6}) EXPECT_EQ(p[i].valido, 0) << i;
  EXPECT_EQ(p[5].valido, 1);
  EXPECT_EQ(p.Hex(5), ValorRele("Z1_X", -1));
  // The last refused name; nothing of a table the device lacks was asked.
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_AJUSTE_PEDIDO_NO_ENCONTRADO);
  EXPECT_EQ(std::string(ObtenErrorP30()->texto).rfind("SG-1\\Z1_X, (Lin=", 0), 0u) << ObtenErrorP30()->texto;
  EXPECT_EQ(PeticionesConjunto(AsdusRecibidos()), std::vector<std::string>{"c=2 t=0 (1,0)"});
  const std::vector<std::string> cajas = TextosCajas();
  EXPECT_EQ(std::count_if(cajas.begin(), cajas.end(),
                          [](const std::string& t) { return t.find("GetAjusteInfo falla: NO_EXISTE") != std::string::npos; }),
            1);
  EXPECT_EQ(std::count_if(cajas.begin(), cajas.end(),
                          [](const std::string& t) { return t.find("n_tabla_extraida_de_acronimo>=0") != std::string::npos; }),
            2);

  // Only vacant slots: nothing fails and nothing is asked.
  Peticion vacantes({"VACANTE", "SG1\\VACANTE"});
  EXPECT_TRUE(p30().LeeAjustes(1, vacantes.id()));
  EXPECT_TRUE(AsdusRecibidos().empty());
}

TEST_F(Transferencia, ARepeatedNameIsDeliveredOnceAndSettingsOfOneGroupShareItsImage) {
  ArrancaMuestra();
  Peticion p({"Z1_X", "Z2_X", "Z1_X", "D21_ESQUEMA"});
  p[2].tipo = 55;  // the caller's own state of the repeated entry
  ASSERT_TRUE(p30().LeeAjustes(1, p.id()));
  EXPECT_EQ(p.Hex(0), ValorRele("Z1_X", -1));
  EXPECT_EQ(p.Hex(1), ValorRele("Z2_X", -1));
  EXPECT_EQ(p.Hex(3), ValorRele("D21_ESQUEMA", -1));
  EXPECT_EQ(p[0].valido, 1);
  EXPECT_EQ(p[2].valido, 0);
  EXPECT_EQ(p[2].tipo, 55);
  EXPECT_EQ(p[2].datos, nullptr);
  EXPECT_EQ(PeticionesConjunto(AsdusRecibidos()), std::vector<std::string>{"c=2 t=0 (1,0)"});

  // A send of the same name twice: the image takes one value, and the first
  // entry reads back what the device was sent.
  Peticion envio({"Z1_X", "Z1_X"});
  envio.Valor(0, Float(3.0f), ID_FLOAT);
  envio.Valor(1, Float(4.0f), ID_FLOAT);
  ASSERT_TRUE(p30().EnviaAjustes(1, envio.id(), nullptr));
  EXPECT_EQ(envio.Hex(0), ValorRele("Z1_X", -1));
  EXPECT_EQ(envio.Hex(1), Hex(Float(4.0f)));  // as the caller gave it
}

TEST_F(Transferencia, AThirtyThousandNameReadGivesEachNameItsValueOnce) {
  ArrancaMuestra();
  const std::vector<std::string> ajustes = NombresAjustes();
  std::vector<std::string> distintos;
  for (int t = -1; t < kTablas; ++t) {
    for (const std::string& a : ajustes) distintos.push_back(Prefijo(t) + a);
  }
  std::vector<std::string> nombres;
  while (nombres.size() < 30000) nombres.push_back(distintos[nombres.size() % distintos.size()]);
  Peticion p(nombres);
  ASSERT_TRUE(p30().LeeAjustes(1, p.id())) << ObtenErrorP30()->texto;
  std::map<std::string, std::string> valores;
  for (int t = -1; t < kTablas; ++t) {
    for (const std::string& a : ajustes) valores[Prefijo(t) + a] = ValorRele(a, t);
  }
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    if (i < distintos.size()) {
      ASSERT_EQ(p[i].valido, 1) << nombres[i];
      ASSERT_EQ(p.Hex(i), valores[nombres[i]]) << nombres[i];
    } else {
      ASSERT_EQ(p[i].valido, 0) << i;
      ASSERT_EQ(p[i].datos, nullptr) << i;
    }
  }
  EXPECT_EQ(PeticionesConjunto(AsdusRecibidos()).size(), 10u);
}

TEST_F(Transferencia, ASettingWithoutItsSetGroupOrOrderIsNotAsked) {
  const std::string perfil = PerfilCambiado({
      {"\"Z1_X\",FLOAT,R32IEEESTD754,TPAJNORMAL,0,0,2,1,0,4,", "\"Z1_X\",FLOAT,R32IEEESTD754,TPAJNORMAL,0,0,2,1,0,64,"},
      {"\"Z2_X\",FLOAT,R32IEEESTD754,TPAJNORMAL,0,0,2,1,0,11,", "\"Z2_X\",FLOAT,R32IEEESTD754,TPAJNORMAL,0,0,9,1,0,11,"},
      {"\"Z3_X\",FLOAT,R32IEEESTD754,TPAJNORMAL,0,0,2,1,0,18,", "\"Z3_X\",FLOAT,R32IEEESTD754,TPAJNORMAL,0,0,2,7,0,18,"},
  });
  ArrancaMuestra(perfil);
  Peticion p({"Z1_X", "Z2_X", "Z3_X", "Z4_X"});
  EXPECT_FALSE(p30().LeeAjustes(1, p.id()));
  EXPECT_EQ(p[0].valido, 0);
  EXPECT_EQ(p[1].valido, 0);
  EXPECT_EQ(p[2].valido, 0);
  EXPECT_EQ(p[3].valido, 1);
  EXPECT_EQ(p.Hex(3), ValorRele("Z4_X", -1));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_AJUSTE_SIN_AJUSTE_PROCOME);
  EXPECT_EQ(std::string(ObtenErrorP30()->texto).rfind("Z3_X, (Lin=", 0), 0u) << ObtenErrorP30()->texto;
  EXPECT_EQ(PeticionesConjunto(AsdusRecibidos()), std::vector<std::string>{"c=2 t=0 (1,0)"});
  const std::vector<std::string> cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u) << testing::PrintToString(cajas);
  EXPECT_NE(cajas[0].find("Cto 9 no encontrado"), std::string::npos);
  EXPECT_NE(cajas[1].find("Cto 2, Grp 7 no encontrado"), std::string::npos);
}

// Set 1's group made 353 bytes long, and set 2's second group given three
// units of 34 bytes, each with a setting: the answer limit of the device kind
// decides how many requests the set takes.
TEST_F(Transferencia, ASetTooLongForOneAnswerIsAskedInSeveralPasses) {
  const std::string r79 = "\"R79_MODO\",UI16,UI16,TPAJNORMAL,0,0,2,2,0,0,0x0000,NULL,\"\"";
  const std::string perfil = PerfilCambiado({
      {"OS833ASCII", "OS8250ASCII"},
      {"\r\n2\r\n1\r\n11\r\n", "\r\n2\r\n3\r\n11\r\n"},

      {r79, r79 + "\r\n\"R79_MODO_U1\",UI16,UI16,TPAJNORMAL,0,0,2,2,1,0,0x0000,NULL,\"\"\r\n"
                  "\"R79_MODO_U2\",UI16,UI16,TPAJNORMAL,0,0,2,2,2,0,0x0000,NULL,\"\""},
  }, 2);
  ArrancaMuestra(perfil);
  const std::vector<std::string> nombres = {"GEN_NOMBRE", "D21_ESQUEMA", "R79_MODO", "R79_MODO_U1", "R79_MODO_U2"};
  struct Caso {
    int32_t tipo;
    std::vector<std::string> peticiones;
  };
  const Caso casos[] = {
      // The first group of a pass is taken even when it alone passes the limit.
      {TIPO_SEF, {"c=1 t=0 (1,0)", "c=2 t=0 (1,0)(2,0)", "c=2 t=0 (2,1)(2,2)"}},
      {TIPO_XUM, {"c=1 t=0 (1,0)", "c=2 t=0 (1,0)(2,0)", "c=2 t=0 (2,1)(2,2)"}},
      {TIPO_HAZ, {"c=1 t=0 (1,0)", "c=2 t=0 (1,0)(2,0)(2,1)(2,2)"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    ld()->tipo_equipo = c.tipo;
    Traza();
    Peticion p(nombres);
    ASSERT_TRUE(p30().LeeAjustes(1, p.id())) << ObtenErrorP30()->texto;
    for (std::size_t i = 0; i < nombres.size(); ++i) {
      EXPECT_EQ(p[i].valido, 1) << nombres[i];
      EXPECT_EQ(p.Hex(i), ValorRele(nombres[i], -1)) << nombres[i];
    }
    EXPECT_EQ(p[0].tamanio, 251);
    EXPECT_EQ(PeticionesConjunto(AsdusRecibidos()), c.peticiones);
    if (c.tipo == TIPO_SEF) {
      EXPECT_NE(ventana_.texto.find("PideConjuntoAjustesCP30_A067, c=2, t=0, log_todos_g_u_s=234(g=1,u=0)(g=2,u=0)\r\n"),
                std::string::npos);
      EXPECT_NE(ventana_.texto.find("PideConjuntoAjustesCP30_A067, c=2, t=0, log_todos_g_u_s=87(g=2,u=1)(g=2,u=2)\r\n"),
                std::string::npos);
      EXPECT_NE(ventana_.texto.find("m_handle_LD->n_tablas=4\r\n"), std::string::npos);
      EXPECT_NE(ventana_.texto.find("tabla[ind_tabla].numeroajustes=5\r\n"), std::string::npos);
    }
    DestruyeTraceMaker();
    ventana_.texto.clear();
  }
}

// The set-table operations on the sample profile, without a device.
class TablasConjuntos : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    LimpiaErrorP30();
    ASSERT_TRUE(AbreConexionP30(&sesion_, &equipo_, kPerfilMuestra.c_str(), 16385, 2, 2049, 4, 0, nullptr, 0,
                                nullptr));
  }
  void TearDown() override {
    CierraConexionP30(&sesion_, &equipo_);
    PruebaConEntorno::TearDown();
  }
  CProtocoloP30& p30() { return *equipo_.p_protocolo; }
  DEF_AJUSTE Info(const char* nombre) {
    DEF_AJUSTE d;
    EXPECT_TRUE(p30().GetAjusteInfo(nombre, &d, "prueba", 1));
    return d;
  }

  SESION_INT sesion_;
  PAR_EQ equipo_;
};

TEST_F(TablasConjuntos, MarkingNeedsTheSetTheGroupAndTheOrder) {
  struct Caso {
    int conjunto, grupo, orden;
    const char* texto;  // null: marked
    const char* caja;
  };
  const Caso casos[] = {
      {2, 1, 63, nullptr, nullptr},
      {9, 1, 0, "1-Conjunto=9, Grupo=1, (Lin=", "Cto 9 no encontrado"},
      {2, 7, 0, "1-Conjunto=2, Grupo=7, (Lin=", "Cto 2, Grp 7 no encontrado"},
      {2, 1, 64, "2-Conjunto=2, Grupo=1, (Lin=", nullptr},
      {2, 1, -1, "2-Conjunto=2, Grupo=1, (Lin=", nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.conjunto << "/" << c.grupo << "/" << c.orden);
    LimpiaErrorP30();
    host().Clear();
    EXPECT_EQ(p30().MarcaAjuste(c.conjunto, c.grupo, c.orden), c.texto == nullptr);
    if (c.texto != nullptr) {
      EXPECT_EQ(ObtenErrorP30()->codigo, ERR_AJUSTE_SIN_AJUSTE_PROCOME);
      EXPECT_EQ(std::string(ObtenErrorP30()->texto).rfind(c.texto, 0), 0u) << ObtenErrorP30()->texto;
    }
    EXPECT_EQ(TextosCajas().size(), c.caja != nullptr ? 1u : 0u);
    if (c.caja != nullptr && !TextosCajas().empty()) {
      EXPECT_NE(TextosCajas()[0].find(c.caja), std::string::npos);
    }
  }
  const CONJUNTO_PROCOME& c2 = p30().tablas().conjuntos.v[1];
  EXPECT_EQ(c2.marca, 1);
  EXPECT_EQ(c2.grupoUnidad[0].marca, 1);
  EXPECT_EQ(c2.grupoUnidad[0].Ajuste[63].marca, 1);
  EXPECT_EQ(c2.grupoUnidad[1].marca, 0);
  EXPECT_EQ(p30().BuscaConjunto(2, false), 1);
  EXPECT_EQ(p30().BuscaGrupo(2, 2), 1);
  EXPECT_EQ(p30().BuscaConjunto(3, false), -1);
}

TEST_F(TablasConjuntos, ASetRequestTakesGroupsWhileTheAnswerFitsAndNoMorePairsThanOneRequestCarries) {
  DEF_AJUSTE d21 = Info("D21_ESQUEMA");  // set 2 group 1: 181 bytes
  DEF_AJUSTE r79 = Info("R79_MODO");     // set 2 group 2: 34 bytes
  DEF_AJUSTE gen = Info("GEN_NOMBRE");   // set 1

  CNJAJS cnj;
  cnj.conjunto = 2;
  cnj.max_log_todos_g_u_s = 200;
  EXPECT_FALSE(CProtocoloP30::EstaGrupoUnidadPedido(cnj, d21));
  EXPECT_TRUE(p30().AnadeGrupoUnidad(&cnj, d21));  // the first always goes in
  EXPECT_EQ(cnj.log_todos_g_u_s, 11u + 181 + 4);
  EXPECT_TRUE(CProtocoloP30::EstaGrupoUnidadPedido(cnj, d21));
  EXPECT_EQ(d21.PeticionAjusteCursada, 1);
  EXPECT_FALSE(p30().AnadeGrupoUnidad(&cnj, r79));  // 196 + 34 passes 200
  EXPECT_FALSE(p30().AnadeGrupoUnidad(&cnj, gen));  // another set
  EXPECT_EQ(cnj.ngruposUnidad, 1);
  EXPECT_EQ(r79.PeticionAjusteCursada, 0);
  cnj.max_log_todos_g_u_s = 250;
  EXPECT_TRUE(p30().AnadeGrupoUnidad(&cnj, r79));
  EXPECT_EQ(cnj.log_todos_g_u_s, 234u);
  // A setting of a group already asked costs nothing.
  DEF_AJUSTE z1 = Info("Z1_X");
  EXPECT_TRUE(p30().AnadeGrupoUnidad(&cnj, z1));
  EXPECT_EQ(cnj.ngruposUnidad, 2);
  EXPECT_EQ(cnj.log_todos_g_u_s, 234u);
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_TRUE(p30().AnadeGrupoUnidad(&cnj, z1));  // already asked: reported
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("ajuste.PeticionAjusteCursada == false"), std::string::npos);

  // Units beyond the group's count are held all the same, up to what one
  // request carries.
  CNJAJS grande;
  grande.conjunto = 2;
  grande.max_log_todos_g_u_s = 65536;
  for (int u = 0; u < 130; ++u) {
    DEF_AJUSTE x = r79;
    x.n_unidad = static_cast<uint8_t>(u);
    EXPECT_EQ(p30().AnadeGrupoUnidad(&grande, x), u < MAX_PARES_PETICION_CONJUNTO) << u;
  }
  EXPECT_EQ(grande.ngruposUnidad, MAX_PARES_PETICION_CONJUNTO);
  ASSERT_GE(grande.grupoUnidad.size(), static_cast<std::size_t>(MAX_PARES_PETICION_CONJUNTO));
  EXPECT_EQ(grande.grupoUnidad[118].unidad, 118);
  EXPECT_EQ(grande.grupoUnidad[118].long_g_u, -1);
}

TEST_F(TablasConjuntos, NothingIsTransferredWithoutAnOpenObjectOrADevice) {
  CIdentificadorAjustes lista;
  lista.Inicializa(1);
  std::snprintf(lista.Nombre(0), CIdentificadorAjustes::kTamNombre, "%s", "Z1_X");
  lista.numeroajustes = 1;
  {
    CProtocoloP30 cerrado;
    EXPECT_FALSE(cerrado.TransfiereConjuntoAjustes(1, 0, lista, CProtocoloP30::kModoLectura, 0));
    EXPECT_EQ(ObtenErrorP30()->codigo, ERR_NOCONEXION);
    EXPECT_FALSE(cerrado.MarcaAjuste(2, 1, 0));
  }
  // The open object without its device model does nothing.
  EXPECT_FALSE(p30().LeeAjustes(1, lista));
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("m_handle_LD!=NULL"), std::string::npos);
}

TEST_F(TablasConjuntos, BitStatesAndSettingSizes) {
  DEF_AJUSTE info;
  ASSERT_TRUE(p30().BuscaEstadoBit(0, &info));
  EXPECT_STREQ(info.NombreAjuste, "DISP_21");  // the first bit state of that offset
  EXPECT_FALSE(p30().BuscaEstadoBit(7, &info));

  FijaAjusteInfoP30(&sesion_, &equipo_, "GEN_NOMBRE", 20, 20);
  const DEF_AJUSTE gen = Info("GEN_NOMBRE");
  EXPECT_EQ(gen.tamanioajusteRemoto, 20);
  EXPECT_EQ(gen.tamanioajusteLocal, 20);
  EXPECT_TRUE(TextosCajas().empty());
  // A state is no setting.
  FijaAjusteInfoP30(&sesion_, &equipo_, "IA", 20, 20);
  const std::vector<std::string> cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_NE(cajas[0].find("FALSE"), std::string::npos);
  EXPECT_NE(cajas[1].find("p_ajusteinfo != NULL"), std::string::npos);
  EXPECT_EQ(Info("IA").tamanioajusteRemoto, 4);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
