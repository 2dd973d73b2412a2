// The inputs logic of the XUM and KVE samples against the test relay, beside
// a session tree: "Pedir" fills the device side of the digital-inputs form,
// edits then the right-hand view's "Enviar" leave in the relay the bytes of
// the device's layout (built here by hand, not by the program's encoder), and
// a second "Pedir" finds both copies equal.

#include <QListWidget>
#include <QSplitter>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/arbol_sesiones.h"
#include "widgets/controles.h"
#include "app/plan_vista_derecha.h"
#include "app/vista_derecha.h"
#include "comms/reloj_comms.h"
#include "comms/sesiones.h"
#include "core/mensajes_ventana.h"
#include "core/usuarios.h"
#include "model/diferencias_ajuste.h"
#include "model/edicion_entradas.h"
#include "model/info_adic.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "sessions/abre_sesion.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "tests/app/prueba_qt.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "views/settings/vista_entradas.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using prueba::ReleProceso;

namespace {

class MarcoVacio : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam, platform::LParam) override {
    return id == WM_PANELES_VISIBLES ? 1 : 0;
  }
};

void Nodos(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>* nodos) {
  nodos->push_back(item);
  for (int i = 0; i < item->childCount(); ++i) Nodos(item->child(i), nodos);
}

class EntradasEnRele : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ASSERT_TRUE(cfg().PreparaDirectorios());
    ReiniciaEstadoEnlace();
    FijaRelojComms(&reloj_);
    InicGestorInterno();
    prueba::CopiaMuestrasAUsuario(cfg());
    CreaListaSesiones();
    InicializaGestorExterno();
    platform::SetMainWindow(marco_.Create());
    splitter_ = std::make_unique<QSplitter>();
    arbol_ = new CSessView(splitter_.get());
    vista_ = new CRightView(splitter_.get());
    splitter_->addWidget(arbol_);
    splitter_->addWidget(vista_);
    splitter_->resize(900, 500);
    splitter_->show();
    arbol_->FijaVentanaDerecha(vista_->handle());
    vista_->PonArbol(arbol_->handle());
    RegistraVentanaNotificaciones(arbol_->handle());
    FijaUsuarioActual(USUARIO{"Ajustador", {}, NIVEL_MODIFICACION});
  }
  void TearDown() override {
    FijaUsuarioActual(USUARIO());
    while (arbol_ != nullptr && arbol_->Arbol()->topLevelItemCount() > 0) {
      EliminaSesion(CTreeCtrlEnum::DatoItem(arbol_->Arbol()->topLevelItem(0))->p_ses);
    }
    splitter_.reset();
    platform::SetMainWindow(platform::kNoWindow);
    marco_.Destroy();
    FijaRelojComms(nullptr);
    prueba::LimpiaGestorSesiones();
    rele_.reset();
    PruebaQt::TearDown();
  }

  void AbreEnRele(const std::string& descripcion) {
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    ASSERT_TRUE(rele_->Orden("equipo 1 " + std::string(SETARA_DIR_DATOS) + "/rele/" + descripcion));
    const fs::path sbs = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), dir());
    const CFG_SESION cfg_ses = LeeCfgSesion(sbs.string());
    ASSERT_TRUE(cfg_ses.listo);
    uint8_t mascara[32];
    ASSERT_TRUE(AceptaDireccionesCfgSesion(cfg_ses, {1}, mascara));
    ASSERT_TRUE(AbreSesionComunicacion(cfg_ses.sbs, sbs.string().c_str(), 256, mascara, 0, 0, false, nullptr))
        << Cajas();
  }
  LOGICAL_DEVICE* Equipo() const {
    return CTreeCtrlEnum::DatoItem(arbol_->Arbol()->topLevelItem(0))->p_ses->p_lds->front();
  }
  // The tree node of the setting.
  QTreeWidgetItem* NodoAjuste(const NODO_AJUSTE* a) const {
    std::vector<QTreeWidgetItem*> nodos;
    Nodos(arbol_->Arbol()->topLevelItem(0), &nodos);
    for (QTreeWidgetItem* n : nodos) {
      if (CTreeCtrlEnum::DatoItem(n)->p_ajuste == a) return n;
    }
    return nullptr;
  }
  void Selecciona(const NODO_AJUSTE* a) {
    QTreeWidgetItem* n = NodoAjuste(a);
    ASSERT_NE(n, nullptr) << a->acro_aju;
    arbol_->Arbol()->setCurrentItem(n);
    DescartaLecturas();
  }
  // The first reads the panels post are not this test's.
  void DescartaLecturas() {
    std::vector<platform::Message> resto;
    platform::Message m;
    while (platform::PeekQueuedMessage(&m, true)) {
      if (m.id != WM_LEE_AJUSTES_PANEL) resto.push_back(m);
    }
    for (const platform::Message& r : resto) platform::PostWindowMessage(r.window, r.id, r.wparam, r.lparam);
  }
  // "Pedir" of every table of the device. The samples' live reads tell of
  // settings of their own that are none of these tests' business (user
  // settings of the KVE configuration, the XUM identities' model checks):
  // the boxes are cleared, each test checks its setting.
  void Pide() {
    LOGICAL_DEVICE* ld = Equipo();
    uint64_t todas = 0;
    for (int32_t k = 0; k <= ld->n_tablas; ++k) todas |= uint64_t{1} << k;
    host().QueueDefaultValuesAnswer({todas, platform::kSettingsAll, false});
    vista_->EjecutaComando(ID_CMD_PEDIR);
    host().Clear();
  }
  std::vector<uint8_t> Configuracion(int tipo, int inf) {
    std::istringstream r(rele_->Pregunta("estado 1 configuracion " + std::to_string(tipo) + " " + std::to_string(inf)));
    std::string palabra;
    std::vector<uint8_t> b;
    if (!(r >> palabra) || palabra != "ESTADO") return b;
    while (r >> palabra && palabra != "-") b.push_back(static_cast<uint8_t>(std::stoul(palabra, nullptr, 16)));
    return b;
  }
  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }
  CEDsFormView* Form() const { return dynamic_cast<CEDsFormView*>(vista_->Panel()); }
  QStringList Textos(int id) const {
    QStringList t;
    QListWidget* l = Form()->Lista(id);
    for (int i = 0; i < l->count(); ++i) t << l->item(i)->text();
    return t;
  }

  MarcoVacio marco_;
  std::unique_ptr<QSplitter> splitter_;
  CSessView* arbol_ = nullptr;
  CRightView* vista_ = nullptr;
  prueba::RelojSinPausas reloj_;
  std::unique_ptr<ReleProceso> rele_;
};

// An inputs block of the device: one octet per logical input on the wire
// (its physical input, bit 7 negated) and two zero octets.
std::vector<uint8_t> BloqueEntradas(const std::vector<std::pair<int, bool>>& por_logica) {
  std::vector<uint8_t> b;
  for (const auto& [fisica, negada] : por_logica) b.push_back(static_cast<uint8_t>(fisica | (negada ? 0x80 : 0)));
  b.push_back(0);
  b.push_back(0);
  return b;
}

// A card position of an XUM device whose matriculation gives it both boards
// (RQMA4100, position 3: INF 34).
TEST_F(EntradasEnRele, XumPositionInputsGoToTheRelayAndComeBackEqual) {
  ASSERT_NO_FATAL_FAILURE(AbreEnRele("sesion_RQMA4100.txt"));
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_EQ(ld->tipo_equipo, TIPO_XUM);
  NODO_AJUSTE* eds = BuscaAjustePorAcronimo("IAJSPOS03EDS", ld->p_grp_ajs);
  ASSERT_NE(eds, nullptr);
  ASSERT_NO_FATAL_FAILURE(Selecciona(eds));
  ASSERT_NE(Form(), nullptr);
  ASSERT_NO_FATAL_FAILURE(Pide());

  // The relay's block: logical inputs 1 to 4 on physical inputs 1, 2, 3
  // (negated) and 4.
  ADIC_EDS* a = AdicEntradas(eds);
  ASSERT_EQ(a->num_EDs_fis, 16);
  EXPECT_EQ(a->p_elem_log[0].ED_fis_Rele, 1);
  EXPECT_EQ(a->p_elem_log[2].ED_fis_Rele, 3);
  EXPECT_TRUE(a->p_elem_log[2].neg_Rele);
  ASSERT_TRUE(HayValorActualEntradas(eds));
  Form()->Lista(IDC_EDS_FISICAS)->setCurrentRow(2);
  EXPECT_EQ(Textos(IDC_LIST_REMOTO), QStringList{"03 - Entrada 3 posición 3"});

  // The new value from the device's, then edited in the form: input 3 off,
  // inputs 5 and 16 on physical input 3, input 1 moved to physical input 12.
  vista_->EjecutaComando(ID_CMD_ACEPTAR_AJUSTES);
  host().Clear();
  ASSERT_TRUE(HayValorNuevoEntradas(eds));
  EXPECT_EQ(eds->bits_diff & 1u, 0u);
  Form()->Lista(IDC_EDS_FISICAS)->setCurrentRow(2);
  ASSERT_EQ(Textos(IDC_LIST_LOCAL), QStringList{"03 - Entrada 3 posición 3"});
  Form()->OnDesconectar();
  for (int logica : {4, 15}) {
    Form()->Lista(IDC_EDS_LOGICAS)->setCurrentRow(logica);
    Form()->OnConectar();
  }
  Form()->Lista(IDC_EDS_FISICAS)->setCurrentRow(0);
  Form()->OnDesconectar();
  Form()->Lista(IDC_EDS_FISICAS)->setCurrentRow(11);
  Form()->Lista(IDC_EDS_LOGICAS)->setCurrentRow(0);
  Form()->OnConectar();
  EXPECT_EQ(Cajas(), "");
  EXPECT_TRUE(Form()->FilaFisicaRoja(2));
  EXPECT_EQ(eds->bits_diff & 1u, 1u);

  vista_->EjecutaComando(ID_CMD_ENVIAR);
  std::vector<std::pair<int, bool>> pos3(16, {0, false});
  pos3[0] = {12, false};
  pos3[1] = {2, false};
  pos3[3] = {4, false};
  pos3[4] = {3, false};
  pos3[15] = {3, false};
  EXPECT_EQ(Configuracion(181, 34), BloqueEntradas(pos3));

  // Read again: both sides equal, nothing red.
  ASSERT_NO_FATAL_FAILURE(Pide());
  EXPECT_EQ(eds->bits_diff & 1u, 0u);
  for (int f = 0; f < Form()->Lista(IDC_EDS_FISICAS)->count(); ++f) EXPECT_FALSE(Form()->FilaFisicaRoja(f)) << f;
  Form()->Lista(IDC_EDS_FISICAS)->setCurrentRow(2);
  EXPECT_EQ(Textos(IDC_LIST_REMOTO), Textos(IDC_LIST_LOCAL));
  EXPECT_EQ(Textos(IDC_LIST_REMOTO), (QStringList{"05 - Entrada 5 posición 3", "16 - Entrada 16 posición 3"}));
}

// The GOOSE inputs of RQMA4000 (INF 35): negations the device holds go back
// as they were.
TEST_F(EntradasEnRele, XumGooseInputsGoToTheRelayAndComeBackEqual) {
  ASSERT_NO_FATAL_FAILURE(AbreEnRele("sesion_RQMA4000.txt"));
  LOGICAL_DEVICE* ld = Equipo();
  NODO_AJUSTE* goose = BuscaAjustePorAcronimo("IAJSUCGOOSE", ld->p_grp_ajs);
  ASSERT_NE(goose, nullptr);
  ASSERT_NO_FATAL_FAILURE(Selecciona(goose));
  ASSERT_NE(Form(), nullptr);
  ASSERT_NO_FATAL_FAILURE(Pide());
  vista_->EjecutaComando(ID_CMD_ACEPTAR_AJUSTES);
  host().Clear();
  ASSERT_TRUE(HayValorNuevoEntradas(goose));
  EXPECT_EQ(Form()->Lista(IDC_EDS_FISICAS)->item(1)->text().toStdString(), "GOOSE 2 ");
  // Logical input 1 off GOOSE input 2, onto GOOSE input 7.
  Form()->Lista(IDC_EDS_FISICAS)->setCurrentRow(1);
  ASSERT_EQ(Textos(IDC_LIST_REMOTO), QStringList{"01 - Señal GOOSE 1"});
  Form()->OnDesconectar();
  Form()->Lista(IDC_EDS_FISICAS)->setCurrentRow(6);
  Form()->Lista(IDC_EDS_LOGICAS)->setCurrentRow(0);
  Form()->OnConectar();
  EXPECT_TRUE(Form()->FilaFisicaRoja(1));
  EXPECT_TRUE(Form()->FilaFisicaRoja(6));

  vista_->EjecutaComando(ID_CMD_ENVIAR);
  std::vector<std::pair<int, bool>> g(8, {0, false});
  g[0] = {7, false};
  g[1] = {5, true};
  EXPECT_EQ(Configuracion(181, 35), BloqueEntradas(g));

  ASSERT_NO_FATAL_FAILURE(Pide());
  EXPECT_EQ(goose->bits_diff & 1u, 0u);
  for (int f = 0; f < Form()->Lista(IDC_EDS_FISICAS)->count(); ++f) EXPECT_FALSE(Form()->FilaFisicaRoja(f)) << f;
}

// The KVE input logic: nine 16-bit words an input, eight references (bit 15
// negated) and the gate.
TEST_F(EntradasEnRele, KveInputLogicGoesToTheRelayAndComesBackEqual) {
  ASSERT_NO_FATAL_FAILURE(AbreEnRele("sesion_AKVE3000.txt"));
  LOGICAL_DEVICE* ld = Equipo();
  NODO_AJUSTE* kve = BuscaAjustePorAcronimo("EDS_LOGICAS", ld->p_grp_ajs);
  ASSERT_NE(kve, nullptr);
  ASSERT_EQ(kve->tipo_aj, DEDS8KVE);
  ASSERT_NO_FATAL_FAILURE(Selecciona(kve));
  ASSERT_NO_FATAL_FAILURE(Pide());
  ADIC_EDS8KVE* a = kve->inf_adic.p_adic_Eds8Kve;
  ASSERT_EQ(a->num_Eds8Kve_fis, 2);
  ASSERT_NE(a->p_datos_eds8kve_Rele, nullptr);
  // The relay's block: input 1 has terms 1 and 2.
  EXPECT_EQ(a->p_datos_eds8kve_Rele[0].entradas[0] & 0xFFFFu, 1u);
  EXPECT_EQ(a->p_datos_eds8kve_Rele[0].entradas[1] & 0xFFFFu, 2u);

  vista_->EjecutaComando(ID_CMD_ACEPTAR_AJUSTES);
  ASSERT_TRUE((kve->bits_valor_PC & 1u) != 0);
  // Edits of every kind on the PC copy: a term replaced, one negated, one
  // emptied, the gate of the second input to AND.
  DATOS_ED8KVE_FIS* pc = a->p_datos_eds8kve_PC;
  pc[0].entradas[0] = 5;
  pc[0].entradas[1] = 2 | (1u << 16);
  pc[1].entradas[0] = 7;
  pc[1].entradas[3] = 3 | (1u << 16);
  pc[1].or_and = VAL_AND;
  ActualizaDiferenciaAjuste(kve, 0);
  EXPECT_EQ(kve->bits_diff & 1u, 1u);
  vista_->EjecutaComando(ID_CMD_ENVIAR);

  std::vector<uint8_t> esperado;
  auto palabra = [&](uint16_t w) {
    esperado.push_back(static_cast<uint8_t>(w & 0xFF));
    esperado.push_back(static_cast<uint8_t>(w >> 8));
  };
  for (int i = 0; i < 2; ++i) {
    for (int k = 0; k < 8; ++k) {
      const uint32_t r = pc[i].entradas[k];
      palabra(static_cast<uint16_t>((r & 0x7FFF) | ((r & (1u << 16)) != 0 ? 0x8000 : 0)));
    }
    palabra(static_cast<uint16_t>(pc[i].or_and));
  }
  ASSERT_EQ(esperado.size(), 36u);
  EXPECT_EQ(esperado[2], 0x02);
  EXPECT_EQ(esperado[3], 0x80);
  EXPECT_EQ(Configuracion(155, 1), esperado);

  ASSERT_NO_FATAL_FAILURE(Pide());
  EXPECT_EQ(kve->bits_diff & 1u, 0u);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
