// The frame of the settings list's in-place editors, with a test editor whose
// value and check the test chooses: the keys that end it, the presses outside
// it by editor kind, the layout over the cell, the one-editor state, and the
// multi-edit with its confirmation.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "widgets/tipo_ops_dlg.h"
#include "core/avisos.h"
#include "core/orden_bytes.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "tests/app/prueba_qt.h"
#include "tests/model/arbol_prueba.h"
#include "views/settings/tiposdlgs_ajs.h"

namespace {

constexpr uint32_t kValorInicial = 10;
constexpr uint32_t kValorNuevo = 30;

// An editor of any kind whose value and check the test sets; it remembers
// which settings it followed up and whether the press watcher was away while
// its check could show messages.
class EditorPrueba : public CDlgTipoAjuste {
 public:
  EditorPrueba(QWidget* padre, int tipo, int plantilla, NODO_AJUSTE* a, QRect* celda, QPoint* punto, int* status,
               std::vector<NODO_AJUSTE*>* lista)
      : CDlgTipoAjuste(padre, tipo, plantilla, a, celda, punto, 0, status, lista) {}

  bool valido = true;
  std::vector<std::string> seguidos;
  std::vector<bool> gancho_en_comprobacion;

 protected:
  bool LeeValor(std::vector<uint8_t>* valor, bool con_mensajes) override {
    if (con_mensajes) gancho_en_comprobacion.push_back(GanchoRatonPuesto());
    if (!valido && con_mensajes) MensajeBox("Valor no válido");
    if (!valido) return false;
    valor->resize(4);
    Escribe32(valor->data(), kValorNuevo);
    return true;
  }
  void Consecuencias(NODO_AJUSTE* a) override { seguidos.emplace_back(a->acro_aju); }
};

// A host that does something while its box is open, then answers as
// scripted.
class HostConAccion : public platform::RecordingUiHost {
 public:
  std::function<void()> durante_caja;
  int ShowMessageBox(const platform::MessageBoxRequest& caja) override {
    if (durante_caja) durante_caja();
    return RecordingUiHost::ShowMessageBox(caja);
  }
};

class MarcoEditores : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ld = CreaLD();
    ld->n_tablas = 1;
    grp = prueba::GrupoAju(ld, nullptr, "AJS");
    ld->p_grp_ajs = grp;
    for (const char* acro : {"AJ1", "AJ2", "AJ3"}) {
      NODO_AJUSTE* a = prueba::AjusteEnum(ld, grp, acro, DDWORDENUM, 4);
      Escribe32(a->inf_adic.p_adic_dword_enum->p_datos_PC, kValorInicial);
      Escribe32(a->inf_adic.p_adic_dword_enum->p_datos_Rele, kValorInicial);
      a->bits_valor_PC = a->bits_valor_rele = 1;
      ajustes.push_back(a);
    }
    ventana.setGeometry(100, 100, 500, 300);
    ventana.show();
    otra.setGeometry(700, 100, 200, 200);
    otra.show();
  }
  void TearDown() override {
    ventana.hide();
    otra.hide();
    LiberaLD(ld);
    PruebaQt::TearDown();
  }

  static uint32_t PC(const NODO_AJUSTE* a) { return Lee32(a->inf_adic.p_adic_dword_enum->p_datos_PC); }
  // Runs the editor modally; accion runs once it is open.
  static int Ejecuta(CDialogoTipo& d, const std::function<void()>& accion) {
    QTimer::singleShot(0, &d, accion);
    return d.Ejecuta();
  }

  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;
  std::vector<NODO_AJUSTE*> ajustes;
  QWidget ventana;  // the list's window, the editors' owner
  QWidget otra;     // another window of the program
  const QRect kCelda{250, 180, 120, 20};
};

TEST_F(MarcoEditores, EachKeyEndsTheEditorWithItsStatus) {
  const struct {
    const char* nombre;
    Qt::Key tecla;
    Qt::KeyboardModifiers mods;
    int status;
  } casos[] = {
      {"Tab", Qt::Key_Tab, Qt::NoModifier, ACEPTAR_SIGUIENTE},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, ACEPTAR_ANTERIOR},
      {"Tab with Shift", Qt::Key_Tab, Qt::ShiftModifier, ACEPTAR_ANTERIOR},
      {"Down", Qt::Key_Down, Qt::NoModifier, ACEPTAR_SIGUIENTE},
      {"Up", Qt::Key_Up, Qt::NoModifier, ACEPTAR_ANTERIOR},
      {"Enter", Qt::Key_Return, Qt::NoModifier, ACEPTAR},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, ACEPTAR},
      {"Esc", Qt::Key_Escape, Qt::NoModifier, CANCELAR},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    NODO_AJUSTE* a = ajustes[0];
    Escribe32(a->inf_adic.p_adic_dword_enum->p_datos_PC, kValorInicial);
    a->bits_diff = 0;
    ld->tot_diffs = 0;
    for (int plantilla : {IDD_DLG_LISTA_AJUSTE, IDD_DLG_EDICION_AJUSTE}) {
      QRect celda = kCelda;
      QPoint punto;
      int status = -1;
      EditorPrueba d(&ventana, DLG_DENUM, plantilla, a, &celda, &punto, &status, nullptr);
      EXPECT_EQ(Ejecuta(d, [&] { QTest::keyClick(d.Control(), c.tecla, c.mods); }), c.status);
      EXPECT_EQ(status, c.status);
      // Accepting stores and records; Esc leaves value, mark and count.
      const bool acepta = c.status != CANCELAR;
      EXPECT_EQ(PC(a), acepta ? kValorNuevo : kValorInicial);
      EXPECT_EQ(a->bits_diff, acepta ? 1u : 0u);
      EXPECT_EQ(ld->tot_diffs, acepta ? 1 : 0);
      EXPECT_EQ(punto, QPoint(0, 0));
    }
  }
  // A key that reaches the popup itself ends it the same way.
  QRect celda = kCelda;
  int status = -1;
  EditorPrueba d(&ventana, DLG_DENUM, IDD_DLG_LISTA_AJUSTE, ajustes[1], &celda, nullptr, &status, nullptr);
  EXPECT_EQ(Ejecuta(d, [&] { QTest::keyClick(&d, Qt::Key_Down); }), ACEPTAR_SIGUIENTE);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// What a left press outside the editor, on the list's window, does by kind;
// the time and address editors store the edited setting alone and ask
// nothing, even with a selection.
TEST_F(MarcoEditores, APressOutsideAcceptsOrCancelsByKind) {
  enum Efecto { ACEPTA_TODOS, CANCELA, SOLO_EDITADO };
  const struct {
    int tipo;
    bool valido;
    Efecto efecto;
  } casos[] = {
      {DLG_DBOOL, true, ACEPTA_TODOS},
      {DLG_DBITSIMPLE, true, ACEPTA_TODOS},
      {DLG_DENUM, true, ACEPTA_TODOS},
      {DLG_DENUM_CON_UNIDBIT, true, ACEPTA_TODOS},
      {DLG_DFLOAT, true, ACEPTA_TODOS},
      {DLG_DFLOAT, false, CANCELA},
      {DLG_DFLOAT_CON_UNIDBIT, true, ACEPTA_TODOS},
      {DLG_DFLOAT_CON_UNIDBIT, false, CANCELA},
      {DLG_DFLOAT_CON_UNID3FASES, true, ACEPTA_TODOS},
      {DLG_DFLOAT_CON_UNID3FASES, false, CANCELA},
      {DLG_DINT32, true, ACEPTA_TODOS},
      {DLG_DINT32, false, CANCELA},
      {DLG_DOS8XASCII, true, ACEPTA_TODOS},
      {DLG_DOS8XASCII, false, CANCELA},
      {DLG_DDIR_MAC, true, ACEPTA_TODOS},
      {DLG_DDIR_MAC, false, CANCELA},
      {DLG_DHHMM00, true, SOLO_EDITADO},
      {DLG_DHHMM00, false, CANCELA},
      {DLG_DDIR_IP, true, SOLO_EDITADO},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << "kind " << c.tipo << (c.valido ? " valid" : " invalid"));
    for (NODO_AJUSTE* a : ajustes) Escribe32(a->inf_adic.p_adic_dword_enum->p_datos_PC, kValorInicial);
    host().Clear();
    host().QueueAnswer(IDOK);
    std::vector<NODO_AJUSTE*> lista = ajustes;
    QRect celda = kCelda;
    QPoint punto;
    int status = -1;
    EditorPrueba d(&ventana, c.tipo, IDD_DLG_EDICION_AJUSTE, ajustes[0], &celda, &punto, &status, &lista);
    d.valido = c.valido;
    const QPoint dentro_ventana(20, 250);
    EXPECT_EQ(Ejecuta(d, [&] { QTest::mousePress(&ventana, Qt::LeftButton, {}, dentro_ventana); }),
              c.efecto == CANCELA ? CANCELAR : ACEPTAR);
    EXPECT_EQ(punto, ventana.mapToGlobal(dentro_ventana));
    EXPECT_EQ(PC(ajustes[0]), c.efecto == CANCELA ? kValorInicial : kValorNuevo);
    EXPECT_EQ(PC(ajustes[2]), c.efecto == ACEPTA_TODOS ? kValorNuevo : kValorInicial);
    EXPECT_EQ(host().boxes().size(), c.efecto == ACEPTA_TODOS ? 1u : 0u);
    // A silent check fails without messages, and nothing waits on the user.
    EXPECT_TRUE(d.isHidden());
  }
}

// Only a left press on the list's window reports where it was; a right
// press or a press meant for another window ends the editor all the same.
TEST_F(MarcoEditores, OnlyALeftPressOnTheOwnerGivesAPoint) {
  const struct {
    const char* nombre;
    QWidget* ventana;
    Qt::MouseButton boton;
    bool punto;
  } casos[] = {
      {"left on the list's window", &ventana, Qt::LeftButton, true},
      {"right on the list's window", &ventana, Qt::RightButton, false},
      {"left on another window", &otra, Qt::LeftButton, false},
      {"middle button", &ventana, Qt::MiddleButton, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (int tipo : {DLG_DENUM, DLG_DFLOAT}) {
      for (bool valido : {true, false}) {
        if (tipo == DLG_DENUM && !valido) continue;
        QRect celda = kCelda;
        QPoint punto;
        int status = -1;
        EditorPrueba d(&ventana, tipo, IDD_DLG_EDICION_AJUSTE, ajustes[0], &celda, &punto, &status, nullptr);
        d.valido = valido;
        Ejecuta(d, [&] {
          QTest::mousePress(c.ventana, c.boton, {}, QPoint(10, 10));
          // A button the watcher ignores leaves the editor open.
          if (d.isVisible()) QTest::keyClick(d.Control(), Qt::Key_Escape);
        });
        if (c.boton == Qt::MiddleButton) {
          EXPECT_EQ(status, CANCELAR);
        } else {
          EXPECT_EQ(status, valido ? ACEPTAR : CANCELAR);
        }
        EXPECT_EQ(punto, c.punto ? c.ventana->mapToGlobal(QPoint(10, 10)) : QPoint(0, 0));
      }
    }
  }
  // A press inside the editor is its own.
  QRect celda = kCelda;
  QPoint punto;
  int status = -1;
  EditorPrueba d(&ventana, DLG_DENUM, IDD_DLG_EDICION_AJUSTE, ajustes[0], &celda, &punto, &status, nullptr);
  Ejecuta(d, [&] {
    QTest::mousePress(d.Control(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(d.Control(), Qt::Key_Escape);
  });
  EXPECT_EQ(status, CANCELAR);
}

// A press while a message box of the editor is open closes neither: the
// watcher is away during the check's messages and the confirmation.
TEST_F(MarcoEditores, NothingClosesTheEditorWhileABoxIsOpen) {
  HostConAccion caja;
  platform::UiHost* anterior = platform::SetUiHost(&caja);
  std::vector<NODO_AJUSTE*> lista = ajustes;
  QRect celda = kCelda;
  QPoint punto;
  int status = -1;
  EditorPrueba d(&ventana, DLG_DENUM, IDD_DLG_LISTA_AJUSTE, ajustes[0], &celda, &punto, &status, &lista);
  bool abierto_tras_pulsar = false;
  bool gancho_durante_caja = true;
  caja.durante_caja = [&] {
    gancho_durante_caja = GanchoRatonPuesto();
    QTest::mousePress(&ventana, Qt::LeftButton, {}, QPoint(20, 250));
    abierto_tras_pulsar = d.isVisible();
  };
  caja.QueueAnswer(IDOK);
  EXPECT_EQ(Ejecuta(d, [&] { QTest::keyClick(d.Control(), Qt::Key_Tab); }), ACEPTAR_SIGUIENTE);
  platform::SetUiHost(anterior);
  EXPECT_FALSE(gancho_durante_caja);
  EXPECT_TRUE(abierto_tras_pulsar);
  EXPECT_EQ(punto, QPoint(0, 0));  // the press during the box is not the editor's
  EXPECT_EQ(d.gancho_en_comprobacion, std::vector<bool>{false});
  for (NODO_AJUSTE* a : ajustes) EXPECT_EQ(PC(a), kValorNuevo) << a->acro_aju;
}

// Several settings take one value only after the user agrees; a refusal
// leaves the model exactly as it was, the settings the value would have
// conditioned included (nothing is stored or followed up before asking).
TEST_F(MarcoEditores, MultiEditAsksFirstAndARefusalChangesNothing) {
  ajustes[1]->bits_diff = 0;
  const struct {
    const char* nombre;
    int tipo;
    int respuesta;
    std::string texto;
  } casos[] = {
      {"refused", DLG_DENUM, IDCANCEL, "Se van a editar múltiples ajustes: 3 "},
      {"refused register", DLG_DBITSIMPLE, IDCANCEL, "Registro: 3"},
      {"agreed", DLG_DENUM, IDOK, "Se van a editar múltiples ajustes: 3 "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (NODO_AJUSTE* a : ajustes) {
      Escribe32(a->inf_adic.p_adic_dword_enum->p_datos_PC, kValorInicial);
      a->bits_diff = 0;
    }
    ld->tot_diffs = 0;
    host().Clear();
    host().QueueAnswer(c.respuesta);
    std::vector<NODO_AJUSTE*> lista = ajustes;
    QRect celda = kCelda;
    QPoint punto;
    int status = -1;
    EditorPrueba d(&ventana, c.tipo, IDD_DLG_LISTA_AJUSTE, ajustes[0], &celda, &punto, &status, &lista);
    EXPECT_TRUE(d.Marca()->isVisibleTo(&d));
    Ejecuta(d, [&] { QTest::keyClick(d.Control(), Qt::Key_Return); });
    const std::vector<platform::MessageBoxRequest> cajas = host().boxes();
    ASSERT_EQ(cajas.size(), 1u);
    const platform::MessageBoxRequest& caja = cajas[0];
    EXPECT_EQ(caja.text, c.texto);
    EXPECT_EQ(caja.caption, NombreAplicacion());
    EXPECT_EQ(caja.style, MB_OKCANCEL);
    EXPECT_EQ(caja.owner, platform::kNoWindow);
    const bool acepta = c.respuesta == IDOK;
    EXPECT_EQ(status, acepta ? ACEPTAR : CANCELAR);
    for (NODO_AJUSTE* a : ajustes) {
      EXPECT_EQ(PC(a), acepta ? kValorNuevo : kValorInicial) << a->acro_aju;
      EXPECT_EQ(a->bits_diff, acepta ? 1u : 0u) << a->acro_aju;
    }
    EXPECT_EQ(ld->tot_diffs, acepta ? 3 : 0);
    EXPECT_EQ(d.seguidos, acepta ? std::vector<std::string>({"AJ1", "AJ2", "AJ3"}) : std::vector<std::string>());
  }
}

TEST_F(MarcoEditores, ASelectionOfOneShowsTheMarkAndAsksNothing) {
  std::vector<NODO_AJUSTE*> lista{ajustes[0]};
  QRect celda = kCelda;
  int status = -1;
  EditorPrueba d(&ventana, DLG_DENUM, IDD_DLG_LISTA_AJUSTE, ajustes[0], &celda, nullptr, &status, &lista);
  EXPECT_TRUE(d.Marca()->isVisibleTo(&d));
  EXPECT_EQ(Ejecuta(d, [&] { QTest::keyClick(d.Control(), Qt::Key_Return); }), ACEPTAR);
  EXPECT_TRUE(host().boxes().empty());
  EXPECT_EQ(PC(ajustes[0]), kValorNuevo);
  EXPECT_EQ(PC(ajustes[1]), kValorInicial);
}

// The integer editor gives the value to the whole selection without asking;
// a selection that does not start with the edited setting, or holds one of
// another type, is reported, and the other type is left alone.
TEST_F(MarcoEditores, IntegersAskNothingAndBrokenSelectionsAreReported) {
  std::vector<NODO_AJUSTE*> enteros;
  for (const char* acro : {"ENT1", "ENT2", "ENT3"}) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DINT32, false);
    auto* r = NuevoRegistro<ADIC_INT32>();
    r->val_sup = 100;
    r->incr = 1;
    r->p_datos_Rele = NuevoRegistro<uint8_t>(4);
    r->p_datos_PC = NuevoRegistro<uint8_t>(4);
    Escribe32(r->p_datos_PC, 1);
    a->inf_adic.p_adic_int32 = r;
    a->bits_valor_PC = 1;
    enteros.push_back(a);
  }
  const auto pc = [](const NODO_AJUSTE* a) { return Lee32(a->inf_adic.p_adic_int32->p_datos_PC); };
  // The frame alone stores the edited setting's own value into the others.
  Escribe32(enteros[0]->inf_adic.p_adic_int32->p_datos_PC, 7);
  std::vector<NODO_AJUSTE*> lista = enteros;
  QRect celda = kCelda;
  int status = -1;
  CDINT32Dialog d(&ventana, enteros[0], &celda, nullptr, 0, &status, &lista);
  EXPECT_EQ(Ejecuta(d, [&] { QTest::keyClick(d.Control(), Qt::Key_Return); }), ACEPTAR);
  EXPECT_TRUE(host().boxes().empty());
  for (NODO_AJUSTE* a : enteros) EXPECT_EQ(pc(a), 7u) << a->acro_aju;

  NODO_AJUSTE* real = prueba::AjusteFloat(ld, grp, "REAL", false);
  std::vector<NODO_AJUSTE*> rota{enteros[1], enteros[0], real};
  Escribe32(enteros[0]->inf_adic.p_adic_int32->p_datos_PC, 9);
  QRect celda2 = kCelda;
  CDINT32Dialog e(&ventana, enteros[0], &celda2, nullptr, 0, &status, &rota);
  Ejecuta(e, [&] { QTest::keyClick(e.Control(), Qt::Key_Return); });
  EXPECT_TRUE(CajaContiene("(*p_vec_ajs) [0] == p_ajuste"));
  EXPECT_TRUE(CajaContiene("p_ajuste_aux->tipo_aj == DINT32"));
  // The first element is taken for the edited setting: the others start
  // from the second.
  EXPECT_EQ(pc(enteros[0]), 9u);
  EXPECT_EQ(pc(enteros[1]), 7u);
  // Bytes of another type's meaning are never written.
  EXPECT_EQ(Lee32(real->inf_adic.p_adic_float->p_datos_PC), 0u);
  EXPECT_EQ(real->bits_valor_PC, 0u);
}

// A value record of the setting's own type, one table, present in the PC copy.
template <typename R>
R* RegistroValor(NODO_AJUSTE* n, std::size_t ancho) {
  auto* r = NuevoRegistro<R>();
  r->p_datos_Rele = NuevoRegistro<uint8_t>(ancho);
  r->p_datos_PC = NuevoRegistro<uint8_t>(ancho);
  n->inf_adic.p = r;
  n->bits_valor_PC = 1;
  return r;
}

// Each setting type opens its class's template and kind; the edit-box and
// address templates widen the cell by 2 pixels, the selection goes only to
// the types that take one, and the mark stands left of the cell as given.
TEST_F(MarcoEditores, TheTypeTableAndTheLayoutOverTheCell) {
  const struct {
    int32_t tipo_aj;
    int tipo_dialogo;
    int plantilla;
    bool con_lista;
  } casos[] = {
      {DBOOL, DLG_DBOOL, 161, true},
      {DFLOAT, DLG_DFLOAT, 165, true},
      {DFLOAT_CON_FAC, DLG_DFLOAT, 165, true},
      {DFACTOR_DE_FLOAT, DLG_DFLOAT, 165, true},
      {DFLOAT_CON_FAC_RG_FIX, DLG_DFLOAT, 165, true},
      {DBITSIMPLE, DLG_DBITSIMPLE, 161, true},
      {DFLOAT_CON_UNIDBIT, DLG_DFLOAT_CON_UNIDBIT, 165, false},
      {DFLOAT_CON_UNID3FASES, DLG_DFLOAT_CON_UNID3FASES, 165, false},
      {DBYTEENUM, DLG_DENUM, 161, true},
      {DWORDENUM, DLG_DENUM, 161, true},
      {DDWORDENUM, DLG_DENUM, 161, true},
      {DDWORDENUM_MED, DLG_DENUM, 161, true},
      {DDWORDENUM_SEN, DLG_DENUM, 161, true},
      {DDWORDENUM_RESET, DLG_DENUM, 161, true},
      {DOS8XASCII, DLG_DOS8XASCII, 165, false},
      {DHHMM00, DLG_DHHMM00, 165, true},
      {DINT32, DLG_DINT32, 165, true},
      {DDIR_IP, DLG_DDIR_IP, 345, true},
      {DDIR_IP_ASCII, DLG_DDIR_IP, 345, true},
      {DDIR_IP_MASK, DLG_DDIR_IP, 345, true},
      {DDIR_MAC, DLG_DDIR_MAC, 165, true},
      {DDWORDENUM_CON_UNIDBIT, DLG_DENUM_CON_UNIDBIT, 161, false},
  };
  NODO_AJUSTE* a = ajustes[0];
  // The choice editors read their setting's options: each gets a setting
  // whose record is its type's.
  NODO_AJUSTE* opcion_de[DDWORDENUM_CON_UNIDBIT + 1] = {};
  for (int32_t tipo : {DBOOL, DBITSIMPLE}) {
    NODO_AJUSTE* b = prueba::Ajuste(ld, grp, tipo == DBOOL ? "B1" : "B2", tipo, false);
    auto* r = NuevoRegistro<ADIC_BOOL>();
    r->p_datos_PC = NuevoRegistro<uint8_t>(1);
    r->p_datos_Rele = NuevoRegistro<uint8_t>(1);
    b->inf_adic.p_adic_bool = r;
    opcion_de[tipo] = b;
  }
  for (int32_t tipo : {DBYTEENUM, DWORDENUM, DDWORDENUM, DDWORDENUM_RESET}) {
    opcion_de[tipo] = prueba::AjusteEnum(ld, grp, ("E" + std::to_string(tipo)).c_str(), tipo, 3);
  }
  NODO_AJUSTE* med = prueba::Ajuste(ld, grp, "MED", DDWORDENUM_MED, false);
  med->inf_adic.p_adic_dword_enum_Med = NuevoRegistro<ADIC_ENUM_MED>();
  med->inf_adic.p_adic_dword_enum_Med->p_datos_PC = NuevoRegistro<uint8_t>(4);
  med->inf_adic.p_adic_dword_enum_Med->p_datos_Rele = NuevoRegistro<uint8_t>(4);
  opcion_de[DDWORDENUM_MED] = med;
  NODO_AJUSTE* sen = prueba::Ajuste(ld, grp, "SEN", DDWORDENUM_SEN, false);
  sen->inf_adic.p_adic_dword_enum_Sen = NuevoRegistro<ADIC_ENUM_SEN>();
  sen->inf_adic.p_adic_dword_enum_Sen->p_datos_PC = NuevoRegistro<uint8_t>(4);
  sen->inf_adic.p_adic_dword_enum_Sen->p_datos_Rele = NuevoRegistro<uint8_t>(4);
  opcion_de[DDWORDENUM_SEN] = sen;
  NODO_AJUSTE* unidad = prueba::Ajuste(ld, grp, "SEL_U", DDWORDENUM, true);
  unidad->inf_adic.p_adic_dword_enum = NuevoRegistro<ADIC_ENUM>();
  unidad->inf_adic.p_adic_dword_enum->p_datos_PC = NuevoRegistro<uint8_t>(4);
  unidad->inf_adic.p_adic_dword_enum->p_datos_Rele = NuevoRegistro<uint8_t>(4);
  unidad->bits_valor_PC = 1;
  NODO_AJUSTE* unidbit = prueba::Ajuste(ld, grp, "UNIDBIT", DDWORDENUM_CON_UNIDBIT, false);
  unidbit->inf_adic.p_adic_dword_enum_UNIDBIT = NuevoRegistro<ADIC_ENUM_UNIDBIT>();
  prueba::Copia(unidbit->inf_adic.p_adic_dword_enum_UNIDBIT->acro_unid_bit, "SEL_U");
  unidbit->inf_adic.p_adic_dword_enum_UNIDBIT->p_datos_PC = NuevoRegistro<uint8_t>(4);
  unidbit->inf_adic.p_adic_dword_enum_UNIDBIT->p_datos_Rele = NuevoRegistro<uint8_t>(4);
  opcion_de[DDWORDENUM_CON_UNIDBIT] = unidbit;
  // The number and time editors show the setting's value when they open:
  // they get records of their own type (units held by their selectors).
  const auto selector = [&](const char* acro, uint32_t valor) {
    NODO_AJUSTE* n = prueba::Ajuste(ld, grp, acro, DDWORDENUM, true);
    auto* r = RegistroValor<ADIC_ENUM>(n, 4);
    r->num_ops = 2;
    r->p_ops_enum = NuevoRegistro<OPCION_ENUM>(2);
    r->p_ops_enum[1].valor = 1;
    Escribe32(r->p_datos_PC, valor);
  };
  for (const char* f : {"FA", "FB", "FC"}) selector(f, 1);
  selector("N1", 0);
  selector("UNID", 0);
  const auto propio = [&](int32_t tipo) -> NODO_AJUSTE* {
    NODO_AJUSTE* n = prueba::Ajuste(ld, grp, "PROPIO", tipo, true);
    switch (tipo) {
      case DFLOAT:
      case DFACTOR_DE_FLOAT: RegistroValor<ADIC_FLOAT>(n, 4); return n;
      case DFLOAT_CON_FAC:
      case DFLOAT_CON_FAC_RG_FIX: RegistroValor<ADIC_FLOAT_FAC>(n, 4); return n;
      case DFLOAT_CON_UNIDBIT:
        prueba::Copia(RegistroValor<ADIC_FLOAT_UNIDBIT>(n, 4)->acro_unid_bit, "UNID");
        return n;
      case DFLOAT_CON_UNID3FASES: {
        auto* r = RegistroValor<ADIC_FLOAT_UNID3FASES>(n, 4);
        r->num_selectores = 1;
        prueba::Copia(r->acro_base_fases, "F");
        prueba::Copia(r->acro_base_num, "N");
        return n;
      }
      case DINT32: RegistroValor<ADIC_INT32>(n, 4); return n;
      case DHHMM00: RegistroValor<ADIC_HHMM>(n, 3); return n;
      default: return nullptr;
    }
  };
  IniciaListaAgrAju(ld->p_grp_ajs);
  // The editors read the record of their own type: this one lends none.
  ADIC_ENUM* registro = ajustes[0]->inf_adic.p_adic_dword_enum;
  ajustes[0]->inf_adic.p_adic_dword_enum = nullptr;
  for (const auto& c : casos) {
    a = opcion_de[c.tipo_aj] != nullptr ? opcion_de[c.tipo_aj] : propio(c.tipo_aj);
    if (a == nullptr) {
      a = ajustes[0];
      a->tipo_aj = c.tipo_aj;
    }
    for (bool seleccion : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << c.tipo_aj << (seleccion ? " with a selection" : ""));
      std::vector<NODO_AJUSTE*> lista{a, ajustes[1]};
      QRect celda = kCelda;
      int status = -1;
      auto d = CreaDialogoTipoAjuste(&ventana, a, &celda, nullptr, 0, &status, seleccion ? &lista : nullptr);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->TipoDialogo(), c.tipo_dialogo);
      EXPECT_EQ(d->Plantilla(), c.plantilla);
      EXPECT_EQ(TipoDialogoAbierto(), c.tipo_dialogo);
      EXPECT_TRUE(GanchoRatonPuesto());
      d->show();
      EXPECT_EQ(VentanaDialogoAbierto(), d.get());
      const int crece = c.plantilla == 161 ? 0 : 2;
      QRect esperada = kCelda.adjusted(0, 0, crece, crece);
      const bool marca = seleccion && c.con_lista;
      const int ancho_marca = d->Marca()->width();
      EXPECT_GT(ancho_marca, 0);
      if (marca) esperada.setLeft(esperada.left() - ancho_marca);
      EXPECT_EQ(celda, esperada);
      EXPECT_EQ(d->geometry(), esperada);
      EXPECT_EQ(d->Marca()->isVisibleTo(d.get()), marca);
      EXPECT_EQ(d->Control()->geometry(), marca ? QRect(ancho_marca, 0, kCelda.width() + crece, kCelda.height() + crece)
                                                 : QRect(0, 0, esperada.width(), esperada.height()));
      if (marca) {
        EXPECT_EQ(d->Marca()->pos(), QPoint(0, 2));
      }
      // The editor stays on the cell whatever size it is given.
      d->resize(400, 300);
      EXPECT_EQ(d->geometry(), esperada);
      d->hide();
      d.reset();
      EXPECT_EQ(TipoDialogoAbierto(), DLG_DVACANTE);
      EXPECT_FALSE(GanchoRatonPuesto());
      EXPECT_EQ(VentanaDialogoAbierto(), nullptr);
    }
  }
  // The logic settings are edited in form views of their own.
  a = ajustes[0];
  a->tipo_aj = DEDS;
  QRect celda = kCelda;
  EXPECT_EQ(CreaDialogoTipoAjuste(&ventana, a, &celda, nullptr, 0, nullptr, nullptr), nullptr);
  a->tipo_aj = DDWORDENUM;  // its record is an enumeration's, freed as one
  ajustes[0]->inf_adic.p_adic_dword_enum = registro;
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// One editor at a time: a second one is reported; the options popup takes
// the shared state when it shows, accepts on a press outside and reports no
// position.
TEST_F(MarcoEditores, OneEditorAtATimeAndTheOptionsPopupShareTheFrame) {
  {
    QRect celda = kCelda;
    int status = -1;
    EditorPrueba d(&ventana, DLG_DENUM, IDD_DLG_LISTA_AJUSTE, ajustes[0], &celda, nullptr, &status, nullptr);
    QRect celda2 = kCelda;
    int status2 = -1;
    EditorPrueba e(&ventana, DLG_DFLOAT, IDD_DLG_EDICION_AJUSTE, ajustes[1], &celda2, nullptr, &status2, nullptr);
    EXPECT_TRUE(CajaContiene("tipo_dialogo == DLG_DVACANTE"));
    EXPECT_TRUE(CajaContiene("g_hHook == NULL"));
  }
  host().Clear();
  const ELEM_OPS ops[] = {{1, "Uno"}, {2, "Dos"}};
  int status = -1, valor = 1;
  CTIPO_OPSDialog d(&ventana, kCelda, &status, TABLA_OPS{2, ops}, &valor);
  EXPECT_EQ(TipoDialogoAbierto(), DLG_DVACANTE);
  Ejecuta(d, [&] {
    EXPECT_EQ(TipoDialogoAbierto(), DLG_TIPO_OPS);
    d.Combo()->setCurrentIndex(1);
    QTest::mousePress(&ventana, Qt::LeftButton, {}, QPoint(20, 250));
  });
  EXPECT_EQ(status, ACEPTAR);
  EXPECT_EQ(valor, 2);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// Through the window system: the press reaches the window it was meant for
// and then the popup, which is how the program sees it outside the tests.
void Pulsa(QWidget& ventana, const QPoint& local, Qt::MouseButton boton) {
  QWindow* w = ventana.windowHandle();
  const QPoint global = ventana.mapToGlobal(local);
  qt_handleMouseEvent(w, local, global, boton, boton, QEvent::MouseButtonPress, Qt::NoModifier, 1);
  qt_handleMouseEvent(w, local, global, Qt::NoButton, boton, QEvent::MouseButtonRelease, Qt::NoModifier, 2);
  QCoreApplication::processEvents();
}

TEST_F(MarcoEditores, PressesThroughTheWindowSystem) {
  const struct {
    const char* nombre;
    QWidget* ventana;
    Qt::MouseButton boton;
    bool punto;
  } casos[] = {
      {"left on the list's window", &ventana, Qt::LeftButton, true},
      {"right on the list's window", &ventana, Qt::RightButton, false},
      {"left on another window", &otra, Qt::LeftButton, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    QRect celda = kCelda;
    QPoint punto;
    int status = -1;
    EditorPrueba d(&ventana, DLG_DENUM, IDD_DLG_LISTA_AJUSTE, ajustes[0], &celda, &punto, &status, nullptr);
    Ejecuta(d, [&] {
      Pulsa(*c.ventana, QPoint(15, 15), c.boton);
      if (d.isVisible()) QTest::keyClick(d.Control(), Qt::Key_Escape);
    });
    EXPECT_EQ(status, ACEPTAR);
    EXPECT_EQ(punto, c.punto ? c.ventana->mapToGlobal(QPoint(15, 15)) : QPoint(0, 0));
  }
}

// A real box closes the popup while it is open: the editor waits for the
// answer, and after a failed check it opens again over its cell.
TEST_F(MarcoEditores, AfterARealBoxAFailedCheckOpensTheEditorAgain) {
  HostConAccion caja;
  platform::UiHost* anterior = platform::SetUiHost(&caja);
  QRect celda = kCelda;
  int status = -1;
  EditorPrueba d(&ventana, DLG_DFLOAT, IDD_DLG_EDICION_AJUSTE, ajustes[0], &celda, nullptr, &status, nullptr);
  d.valido = false;
  bool visible_de_nuevo = false;
  int intentos = 0;
  // Once the editor is back over its cell, Esc ends it.
  std::function<void()> cuando_vuelva = [&] {
    if (!d.isVisible() && ++intentos < 500) {
      QTimer::singleShot(10, &d, cuando_vuelva);
      return;
    }
    visible_de_nuevo = d.isVisible() && d.geometry() == celda;
    QTest::keyClick(d.Control(), Qt::Key_Escape);
  };
  caja.durante_caja = [&] {
    QMessageBox real(QMessageBox::Warning, "Setara", "Valor no válido", QMessageBox::Ok);
    QTimer::singleShot(20, &real, [&] { real.accept(); });
    real.exec();
    QTimer::singleShot(10, &d, cuando_vuelva);
  };
  EXPECT_EQ(Ejecuta(d, [&] { QTest::keyClick(d.Control(), Qt::Key_Return); }), CANCELAR);
  platform::SetUiHost(anterior);
  EXPECT_TRUE(visible_de_nuevo);
  EXPECT_EQ(PC(ajustes[0]), kValorInicial);
}

TEST_F(MarcoEditores, AgreedAfterARealConfirmationBoxEveryValueIsStored) {
  HostConAccion caja;
  platform::UiHost* anterior = platform::SetUiHost(&caja);
  caja.durante_caja = [&] {
    QMessageBox real(QMessageBox::Question, "Setara", "?", QMessageBox::Ok);
    QTimer::singleShot(20, &real, [&] { real.accept(); });
    real.exec();
  };
  caja.QueueAnswer(IDOK);
  std::vector<NODO_AJUSTE*> lista = ajustes;
  QRect celda = kCelda;
  int status = -1;
  EditorPrueba d(&ventana, DLG_DENUM, IDD_DLG_LISTA_AJUSTE, ajustes[0], &celda, nullptr, &status, &lista);
  EXPECT_EQ(Ejecuta(d, [&] { QTest::keyClick(d.Control(), Qt::Key_Down); }), ACEPTAR_SIGUIENTE);
  platform::SetUiHost(anterior);
  EXPECT_EQ(caja.boxes().size(), 1u);
  for (NODO_AJUSTE* a : ajustes) EXPECT_EQ(PC(a), kValorNuevo) << a->acro_aju;
}

}  // namespace
