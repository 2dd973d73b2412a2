// The choice editors over a list cell, offscreen on sample devices: the
// options each lists and their order, the stored value selected by its
// data, the keys that accept, an acceptance with no option chosen, and the
// multi-edit with its question.

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widgets/tip_listas.h"
#include "core/orden_bytes.h"
#include "model/edicion_opciones.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "tests/app/prueba_qt.h"
#include "tests/model/equipo_muestra_prueba.h"
#include "views/settings/tiposdlgs_ajs.h"

namespace {

const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";
const std::string kOpciones = std::string(SETARA_DIR_DATOS) + "/pruebas/WUD21000_opciones.prp";

class EditoresOpciones : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ventana.setGeometry(100, 100, 500, 300);
    ventana.show();
  }
  void TearDown() override {
    ventana.hide();
    eq.reset();
    PruebaQt::TearDown();
  }
  void Construye(const std::string& fichero, int32_t tipo_equipo, int32_t n_tablas, const char* identificador) {
    eq.reset();
    eq = std::make_unique<prueba::EquipoMuestra>();
    eq->Construye(fichero, tipo_equipo, n_tablas, identificador);
  }
  NODO_AJUSTE* A(const char* acro) { return eq->A(acro); }

  // The setting's editor over the cell, as the list makes it.
  std::unique_ptr<CDlgTipoAjuste> Editor(NODO_AJUSTE* a, int32_t t, std::vector<NODO_AJUSTE*>* lista = nullptr) {
    celda = kCelda;
    status = -1;
    return CreaDialogoTipoAjuste(&ventana, a, &celda, &punto, t, &status, lista);
  }
  static QComboBox* Combo(CDlgTipoAjuste& d) { return static_cast<CDlgOpcionAjuste&>(d).Lista(); }
  static std::vector<std::string> Textos(QComboBox* c) {
    std::vector<std::string> t;
    for (int i = 0; i < c->count(); ++i) t.push_back(c->itemText(i).toStdString());
    return t;
  }
  // Runs the editor modally; accion runs once it is open.
  static int Ejecuta(CDlgTipoAjuste& d, const std::function<void()>& accion) {
    QTimer::singleShot(0, &d, accion);
    return d.Ejecuta();
  }

  std::unique_ptr<prueba::EquipoMuestra> eq;
  QWidget ventana;
  const QRect kCelda{250, 180, 120, 20};
  QRect celda;
  QPoint punto;
  int status = -1;
};

// What each list shows, in which order, which row holds the stored value,
// and how many rows drop down before scrolling.
TEST_F(EditoresOpciones, ListsTheOptionsInTheirOrderWithTheStoredOneSelected) {
  Construye(kOpciones, TIPO_HAZ, 4, "WUD210000B010203");
  // The signals a session would offer, out of text order.
  ADIC_ENUM_SEN* sen = A("SEN_BLOQUEO")->inf_adic.p_adic_dword_enum_Sen;
  std::free(sen->p_ops_enum);
  sen->p_ops_enum = NuevoRegistro<OPCION_ENUM>(3);
  sen->num_ops = 3;
  const std::pair<int32_t, const char*> senales[] = {{0x0102, "Zona 2"}, {0x0101, "arranque"}, {0x0201, "Disparo"}};
  for (int i = 0; i < 3; ++i) {
    sen->p_ops_enum[i].valor = senales[i].first;
    prueba::Copia(sen->p_ops_enum[i].texto, senales[i].second);
  }
  const struct {
    const char* acro;
    int32_t tabla;
    std::vector<std::string> primeros;
    int filas;
    std::string seleccionado;
    bool con_tip;
  } casos[] = {
      // The text of 1 sorts first and keeps its value.
      {"OPC_ACTIVA_1", 1, {"Activa", "Inactiva"}, 2, "Inactiva", false},
      // Plain enumerations keep the profile's order.
      {"OPC_CURVA", 2, {"Curva N", "Curva M", "Curva L"}, 12, "Curva N", true},
      {"SEL_A", 0, {"Primario", "Secundario"}, 2, "Secundario", true},
      {"R79_MODO", 1, {}, 0, "", true},
      // Signal lists are alphabetical, case ignored.
      {"SEN_BLOQUEO", 1, {"arranque", "Disparo", "Zona 2"}, 3, "arranque", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.acro);
    auto d = Editor(A(c.acro), c.tabla);
    ASSERT_NE(d, nullptr);
    QComboBox* combo = Combo(*d);
    ASSERT_NE(combo, nullptr);
    const std::vector<std::string> textos = Textos(combo);
    if (!c.primeros.empty()) {
      ASSERT_GE(textos.size(), c.primeros.size());
      EXPECT_EQ(std::vector<std::string>(textos.begin(), textos.begin() + c.primeros.size()), c.primeros);
      EXPECT_EQ(combo->maxVisibleItems(), c.filas);
      EXPECT_EQ(combo->currentText().toStdString(), c.seleccionado);
    }
    // Each row's data is its option's value, and the stored value is the
    // selected row's.
    EXPECT_EQ(combo->currentData().toInt(), *LeeOpcionAjuste(A(c.acro), c.tabla));
    EXPECT_EQ(dynamic_cast<CXTipComboBox*>(combo) != nullptr, c.con_tip);
    EXPECT_EQ(Ejecuta(*d, [&] { QTest::keyClick(combo, Qt::Key_Escape); }), CANCELAR);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// Choosing the first-listed text of a boolean stores 1; the arrows accept
// the selected option and move on without moving through the list.
TEST_F(EditoresOpciones, KeysAcceptTheSelectedOption) {
  const struct {
    const char* acro;
    int fila;  // -1: the list as it opened
    Qt::Key tecla;
    int status;
    int32_t esperado;
  } casos[] = {
      {"OPC_ACTIVA_1", 0, Qt::Key_Return, ACEPTAR, 1},
      {"OPC_ACTIVA_1", 1, Qt::Key_Tab, ACEPTAR_SIGUIENTE, 0},
      {"OPC_CURVA", -1, Qt::Key_Down, ACEPTAR_SIGUIENTE, 0},
      {"OPC_CURVA", -1, Qt::Key_Up, ACEPTAR_ANTERIOR, 0},
      {"OPC_CURVA", 3, Qt::Key_Down, ACEPTAR_SIGUIENTE, 3},
      {"OPC_CURVA", 13, Qt::Key_Escape, CANCELAR, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.acro << " row " << c.fila << " key " << c.tecla);
    Construye(kOpciones, TIPO_HAZ, 4, "WUD210000B010203");
    auto d = Editor(A(c.acro), 1);
    QComboBox* combo = Combo(*d);
    if (c.fila >= 0) combo->setCurrentIndex(c.fila);
    EXPECT_EQ(Ejecuta(*d, [&] { QTest::keyClick(combo, c.tecla); }), c.status);
    EXPECT_EQ(LeeOpcionAjuste(A(c.acro), 1), c.esperado);
    EXPECT_EQ(eq->ld->tot_diffs, c.esperado != 0 ? 1 : 0);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// A stored value no option has leaves the list without a selection;
// accepting it then (a key or a press outside) stores and records nothing,
// asks nothing, and ends as Esc does.
TEST_F(EditoresOpciones, AcceptingWithNoOptionEndsAsCancelled) {
  const struct {
    const char* nombre;
    bool lista;
    bool fuera;
  } casos[] = {
      {"Enter, single", false, false},
      {"Enter, multi-edit", true, false},
      {"press outside, multi-edit", true, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Construye(kOpciones, TIPO_HAZ, 4, "WUD210000B010203");
    Escribe32(eq->PC("SEL_A", 0), 7);
    std::vector<NODO_AJUSTE*> sel{A("SEL_A"), A("SEL_B")};
    auto d = Editor(A("SEL_A"), 0, c.lista ? &sel : nullptr);
    QComboBox* combo = Combo(*d);
    EXPECT_EQ(combo->currentIndex(), -1);
    host().Clear();
    host().QueueAnswer(IDOK);
    EXPECT_EQ(Ejecuta(*d,
                      [&] {
                        if (c.fuera) {
                          QTest::mousePress(&ventana, Qt::LeftButton, {}, QPoint(20, 250));
                        } else {
                          QTest::keyClick(combo, Qt::Key_Return);
                        }
                      }),
              CANCELAR);
    EXPECT_EQ(LeeOpcionAjuste(A("SEL_A"), 0), 7);
    EXPECT_EQ(LeeOpcionAjuste(A("SEL_B"), 0), 1);
    EXPECT_FLOAT_EQ(LeeRealAjuste(eq->PC("FAC_SEL_B", 0)), 5.0f);
    EXPECT_EQ(A("SEL_B")->bits_diff, 0u);
    EXPECT_TRUE(host().boxes().empty());
    d.reset();
    EXPECT_EQ(TipoDialogoAbierto(), DLG_DVACANTE);
  }
}

// A multi-edit of selectors that condition factors and of booleans asks
// once; OK gives every setting the value with its own follow-up, Cancel
// leaves every setting and the count of differences as they were.
TEST_F(EditoresOpciones, MultiEditAsksThenChangesAllOrNothing) {
  const struct {
    const char* nombre;
    std::vector<const char*> acros;
    int fila;
    int respuesta;
  } casos[] = {
      {"selectors, OK", {"SEL_A", "SEL_B"}, 0, IDOK},
      {"selectors, Cancel", {"SEL_A", "SEL_B"}, 0, IDCANCEL},
      {"booleans, OK", {"OPC_ACTIVA_1", "OPC_ACTIVA_2"}, 0, IDOK},
      {"booleans, Cancel", {"OPC_ACTIVA_1", "OPC_ACTIVA_2"}, 0, IDCANCEL},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Construye(kOpciones, TIPO_HAZ, 4, "WUD210000B010203");
    std::vector<NODO_AJUSTE*> sel;
    for (const char* acro : c.acros) sel.push_back(A(acro));
    const bool booleanos = sel[0]->tipo_aj == DBOOL;
    const int32_t t = booleanos ? 3 : 0;
    auto d = Editor(sel[0], t, &sel);
    // The mark lies left of the list, which keeps the cell.
    EXPECT_TRUE(d->Marca()->isVisibleTo(d.get()));
    EXPECT_EQ(d->Control()->width(), kCelda.width());
    host().Clear();
    host().QueueAnswer(c.respuesta);
    const bool ok = c.respuesta == IDOK;
    EXPECT_EQ(Ejecuta(*d,
                      [&] {
                        Combo(*d)->setCurrentIndex(c.fila);
                        QTest::keyClick(Combo(*d), Qt::Key_Return);
                      }),
              ok ? ACEPTAR : CANCELAR);
    ASSERT_EQ(host().boxes().size(), 1u);
    EXPECT_EQ(host().boxes()[0].text, "Se van a editar múltiples ajustes: 2 ");
    // The first-listed option: "Activa" (1) or "Primario" (0).
    const int32_t elegido = booleanos ? 1 : 0;
    const int32_t antes = booleanos ? 0 : 1;
    for (NODO_AJUSTE* a : sel) {
      SCOPED_TRACE(a->acro_aju);
      EXPECT_EQ(LeeOpcionAjuste(a, t), ok ? elegido : antes);
      if (!booleanos) {
        const std::string factor = std::string("FAC_SEL_") + a->acro_aju[4];
        EXPECT_FLOAT_EQ(LeeRealAjuste(eq->PC(factor.c_str(), 0)), ok ? 1.0f : 5.0f);
      }
    }
    EXPECT_EQ(eq->ld->tot_diffs, ok ? (booleanos ? 2 : 4) : 0);
  }
}

// The unit-conditioned list shows the options of the unit its selector
// holds in the edited table, takes no selection and stores the option's
// value.
TEST_F(EditoresOpciones, UnitOptionsFollowTheSelectorOfTheTable) {
  Construye(kPerfiles + "AKVE3000.prp", TIPO_KVE, 2, "AKVE30000C010203");
  Escribe32(eq->PC("SEL_UNID_I", 1), 1);
  std::vector<NODO_AJUSTE*> sel{A("D87_ESCALON")};
  for (int32_t t : {0, 1}) {
    SCOPED_TRACE(t);
    auto d = Editor(A("D87_ESCALON"), t, &sel);
    QComboBox* combo = Combo(*d);
    EXPECT_EQ(Textos(combo), t == 0 ? (std::vector<std::string>{"Bajo", "Medio", "Alto"})
                                    : (std::vector<std::string>{"Bajo (kA)", "Alto (kA)"}));
    EXPECT_FALSE(d->Marca()->isVisibleTo(d.get()));
    EXPECT_NE(dynamic_cast<CXTipComboBox*>(combo), nullptr);
    EXPECT_EQ(Ejecuta(*d,
                      [&] {
                        combo->setCurrentIndex(combo->count() - 1);
                        QTest::keyClick(combo, Qt::Key_Tab);
                      }),
              ACEPTAR_SIGUIENTE);
    EXPECT_EQ(LeeOpcionAjuste(A("D87_ESCALON"), t), t == 0 ? 2 : 11);
  }
  EXPECT_TRUE(host().boxes().empty());
}

}  // namespace
