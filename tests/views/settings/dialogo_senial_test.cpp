// The signal choice of a DDWORDENUM_SEN setting on the emulated WUD21000: a
// run of three signal settings (the middle one without tables) choosing
// among inputs ('E') and outputs ('S') of connection 'C', beside inputs 7
// and 8 and output 6 of connection 'V' and LEDs of a class none offers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "widgets/controles.h"
#include "widgets/tipo_ops_dlg.h"
#include "model/diferencias_ajuste.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "profiles/gestor_procome.h"
#include "profiles/perfil_procome.h"
#include "sessions/gestor_interno.h"
#include "model/preguntas_gestor.h"
#include "tests/app/prueba_qt.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/settings/dialogo_senial.h"

namespace {

const std::string kWUD = std::string(SETARA_DIR_DATOS) +
                         "/programdata/Vantor/Setara-DataBase/PerfilesProcome/WUD21000.prp";
// Its configuration names the signals.
const std::string kCfgWUD = std::string(SETARA_DIR_DATOS) + "/configs/CFG_WUD21000.cfp";

// The list's rows as the dialog sees them: a null entry is a group row.
class FilasPrueba : public FilasSenial {
 public:
  NODO_AJUSTE* AjusteFila(int fila) override {
    return fila >= 0 && fila < static_cast<int>(ajustes.size()) ? ajustes[static_cast<std::size_t>(fila)] : nullptr;
  }
  void SeleccionaFila(int fila, bool seleccionada) override {
    if (seleccionada) {
      marcadas.insert(fila);
    } else {
      marcadas.erase(fila);
    }
  }
  void DeseleccionaFilas() override { marcadas.clear(); }
  void RefrescaFila(int fila) override { refrescadas.push_back(fila); }

  std::vector<NODO_AJUSTE*> ajustes;
  std::set<int> marcadas;
  std::vector<int> refrescadas;
};

class DialogoSenial : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    InicGestorInterno();
    sesion_ = std::make_unique<prueba::SesionEmulada>(std::vector<prueba::EquipoEmulado>{{1, kWUD, kCfgWUD}});
    ASSERT_TRUE(sesion_->Construye());
    ld_ = sesion_->ld();
    ASSERT_NE(ld_, nullptr);
    ld_->cur_tab = 2;
    // Rows: a setting of another type, a group, the run of three, a group.
    for (const char* acro : {"R79_T_MUERTO", "", "SEN_BLOQUEO", "SEN_ALARMA_EXT", "SEN_DISPARO_EXT", ""}) {
      NODO_AJUSTE* a = *acro != '\0' ? Ajuste(acro) : nullptr;
      if (*acro != '\0') {
        ASSERT_NE(a, nullptr) << acro;
      }
      filas_.ajustes.push_back(a);
    }
    // Both copies hold the defaults, as after a read of a device that has
    // them: no differences yet.
    for (std::size_t i = 2; i <= 4; ++i) {
      NODO_AJUSTE* a = filas_.ajustes[i];
      const int32_t n = a->tiene_tablas ? ld_->n_tablas : 1;
      PonValorPorDefecto(a, 0, n, true, false);
      ADIC_ENUM_SEN* adic = a->inf_adic.p_adic_dword_enum_Sen;
      std::memcpy(adic->p_datos_Rele, adic->p_datos_PC, sizeof(int32_t) * static_cast<std::size_t>(n));
      a->bits_valor_rele = a->bits_valor_PC;
      for (int32_t t = 0; t < n; ++t) ActualizaDiferenciaAjuste(a, t);
    }
    ASSERT_EQ(ld_->tot_diffs, 0);
    filas_.marcadas = {0, 3};
    host().Clear();
  }
  void TearDown() override {
    sesion_.reset();
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    FijaFachadaPerfilP30({});
    FijaConexionP30({});
    PruebaQt::TearDown();
  }

  NODO_AJUSTE* Ajuste(const char* acro) { return BuscaAjustePorAcronimo(acro, ld_->p_grp_ajs); }
  static int32_t PC(NODO_AJUSTE* a, int32_t tabla) {
    int32_t v = 0;
    std::memcpy(&v, DamePunteroValorAjuste(a, tabla, LOCAL), sizeof v);
    return v;
  }
  static void PonPC(NODO_AJUSTE* a, int32_t tabla, int32_t v) {
    std::memcpy(DamePunteroValorAjuste(a, tabla, LOCAL), &v, sizeof v);
  }
  // The text of the device's group of the class.
  QString Grupo(char clase) const {
    for (int32_t i = 0; i < ld_->n_grupos_sens; ++i) {
      if (ld_->p_grupos_sens[i].clase_sen == clase) return QString::fromUtf8(ld_->p_grupos_sens[i].texto_clase_sen);
    }
    return {};
  }
  static QStringList Textos(const QListWidget* l) {
    QStringList t;
    for (int i = 0; i < l->count(); ++i) t << l->item(i)->text();
    return t;
  }
  static QStringList Textos(const QComboBox* c) {
    QStringList t;
    for (int i = 0; i < c->count(); ++i) t << c->itemText(i);
    return t;
  }
  static QString Elegida(const QListWidget* l) {
    const QList<QListWidgetItem*> sel = l->selectedItems();
    return sel.isEmpty() ? QString() : sel.front()->text();
  }
  void Elige(CDDWORDENUM_SENDialog& d, const QString& texto) {
    const QList<QListWidgetItem*> items = d.Lista()->findItems(texto, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << texto.toStdString();
    d.Lista()->setCurrentItem(items.front());
  }
  QPushButton* Boton(CDDWORDENUM_SENDialog& d, int id) { return static_cast<QPushButton*>(ItemDialogo(&d, id)); }

  std::unique_ptr<prueba::SesionEmulada> sesion_;
  LOGICAL_DEVICE* ld_ = nullptr;
  FilasPrueba filas_;
  QWidget lista_;
};

QStringList Rango(const char* prefijo, int desde, int hasta) {
  QStringList t;
  for (int i = desde; i <= hasta; ++i) t << QString::fromUtf8(prefijo) + QString::number(i);
  return t;
}

// The groups are the two classes the setting names, sorted; each lists its
// signals of an accepted connection; "Todas las señales" lists every signal
// the setting accepts (its num_ops) from both, and no LED.
TEST_F(DialogoSenial, OffersTheSettingsGroupsAndTheSignalsOfAnAcceptedConnection) {
  NODO_AJUSTE* bloqueo = filas_.ajustes[2];
  ASSERT_EQ(PC(bloqueo, 2), 0x0101);
  CDDWORDENUM_SENDialog d(&lista_, &filas_, 2, 2);
  d.PonPuntero(QPoint(300, 300));
  d.OnInitDialog();
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Señal de bloqueo del 50"));
  // Every row lost its mark but the shown one.
  EXPECT_EQ(filas_.marcadas, std::set<int>{2});
  QStringList grupos{Grupo('E'), Grupo('S')};
  ASSERT_FALSE(grupos[0].isEmpty() || grupos[1].isEmpty());
  std::sort(grupos.begin(), grupos.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  EXPECT_EQ(Textos(d.Grupos()), grupos);
  EXPECT_EQ(d.Grupos()->currentText(), Grupo('E'));
  EXPECT_EQ(Textos(d.Lista()), Rango("Entrada ", 1, 6));
  EXPECT_EQ(Elegida(d.Lista()), QStringLiteral("Entrada 1"));
  EXPECT_EQ(d.Busqueda()->text(), QStringLiteral("Entrada 1"));
  EXPECT_FALSE(d.Todas()->isChecked());

  // Another group: its first signal is preselected, the search box empty.
  d.Grupos()->setCurrentIndex(d.Grupos()->findText(Grupo('S')));
  EXPECT_EQ(Textos(d.Lista()), Rango("Salida ", 1, 5));
  EXPECT_EQ(Elegida(d.Lista()), QStringLiteral("Salida 1"));
  EXPECT_TRUE(d.Busqueda()->text().isEmpty());

  d.Todas()->click();
  EXPECT_FALSE(d.Grupos()->isEnabled());
  EXPECT_EQ(Textos(d.Lista()), Rango("Entrada ", 1, 6) + Rango("Salida ", 1, 5));
  EXPECT_EQ(d.Lista()->count(), bloqueo->inf_adic.p_adic_dword_enum_Sen->num_ops);
  EXPECT_EQ(Elegida(d.Lista()), QStringLiteral("Entrada 1"));
  d.Todas()->click();
  EXPECT_TRUE(d.Grupos()->isEnabled());
  EXPECT_EQ(Textos(d.Lista()), Rango("Salida ", 1, 5));
  EXPECT_TRUE(TextosCajas().empty()) << TextosCajas().front();
}

// Typing moves a selection to the first entry not less than the text,
// without regard to case, the last when all are less; with nothing selected
// typing changes nothing.
TEST_F(DialogoSenial, TypingMovesOnlyASelectionAlphabetically) {
  CDDWORDENUM_SENDialog d(&lista_, &filas_, 2, 2);
  d.OnInitDialog();
  d.show();
  const struct {
    const char* tecleado;
    const char* elegida;
  } casos[] = {{"entrada 4", "Entrada 4"}, {"ENTRADA 35", "Entrada 4"}, {"e", "Entrada 1"}, {"z", "Entrada 6"}};
  for (const auto& c : casos) {
    d.Busqueda()->clear();
    QTest::keyClicks(d.Busqueda(), QString::fromUtf8(c.tecleado));
    EXPECT_EQ(Elegida(d.Lista()), QString::fromUtf8(c.elegida)) << c.tecleado;
  }
  d.Lista()->clearSelection();
  d.Lista()->setCurrentRow(-1);
  d.Busqueda()->clear();
  QTest::keyClicks(d.Busqueda(), QStringLiteral("entrada 3"));
  EXPECT_TRUE(Elegida(d.Lista()).isEmpty());
}

// Each press stores the chosen signal in the shown setting's table, records
// the difference and repaints the row; "->" and "<-" go on only to a signal
// setting next to it that holds a PC value, else they beep and stay.
TEST_F(DialogoSenial, AcceptingStoresTheSignalAndTheArrowsWalkTheRunOfSignalSettings) {
  NODO_AJUSTE* bloqueo = filas_.ajustes[2];
  NODO_AJUSTE* alarma = filas_.ajustes[3];
  NODO_AJUSTE* disparo = filas_.ajustes[4];
  ASSERT_TRUE(bloqueo->tiene_tablas && !alarma->tiene_tablas && disparo->tiene_tablas);
  const int32_t alarma_antes = PC(alarma, 0);
  const int32_t difs_antes = ld_->tot_diffs;
  CDDWORDENUM_SENDialog d(&lista_, &filas_, 2, 2);
  d.OnInitDialog();

  // "<-" on the first of the run: stored, a beep, still there.
  Elige(d, QStringLiteral("Entrada 3"));
  Boton(d, IDC_SENIAL_ANTERIOR)->click();
  EXPECT_EQ(PC(bloqueo, 2), 0x0103);
  EXPECT_EQ(PC(bloqueo, 0), 0x0101) << "only the shown table";
  EXPECT_NE(bloqueo->bits_diff & (1u << 2), 0u);
  EXPECT_EQ(ld_->tot_diffs, difs_antes + 1);
  EXPECT_EQ(host().beeps(), 1);
  EXPECT_EQ(d.Fila(), 2);
  EXPECT_EQ(filas_.refrescadas, std::vector<int>{2});

  // "->" to the setting without tables: its value is table 0's.
  Boton(d, IDC_SENIAL_SIGUIENTE)->click();
  EXPECT_EQ(d.Fila(), 3);
  EXPECT_EQ(d.Ajuste(), alarma);
  EXPECT_EQ(d.Tabla(), 0);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Señal de alarma externa"));
  EXPECT_EQ(filas_.marcadas, std::set<int>{3});
  EXPECT_EQ(d.Grupos()->currentText(), Grupo('S'));
  EXPECT_EQ(Elegida(d.Lista()), QStringLiteral("Salida 1"));
  EXPECT_EQ(alarma_antes, 0x0201);
  Elige(d, QStringLiteral("Salida 4"));
  Boton(d, IDC_SENIAL_SIGUIENTE)->click();
  EXPECT_EQ(PC(alarma, 0), 0x0204);
  EXPECT_EQ(d.Ajuste(), disparo);
  EXPECT_EQ(d.Tabla(), 2);

  // "->" on the last of the run stores, beeps and stays; a cancel keeps it.
  Elige(d, QStringLiteral("Salida 5"));
  Boton(d, IDC_SENIAL_SIGUIENTE)->click();
  EXPECT_EQ(PC(disparo, 2), 0x0205);
  EXPECT_EQ(host().beeps(), 2);
  EXPECT_EQ(d.Ajuste(), disparo);
  EXPECT_EQ(filas_.refrescadas, (std::vector<int>{2, 2, 3, 4}));
  Boton(d, ID_CANCELAR)->click();
  EXPECT_EQ(d.result(), CANCELAR);
  EXPECT_EQ(PC(bloqueo, 2), 0x0103);
  EXPECT_EQ(PC(alarma, 0), 0x0204);
  EXPECT_EQ(PC(disparo, 2), 0x0205);
  EXPECT_TRUE(TextosCajas().empty()) << TextosCajas().front();
}

TEST_F(DialogoSenial, AcceptingWithNothingSelectedBeepsAndStoresNothing) {
  NODO_AJUSTE* bloqueo = filas_.ajustes[2];
  CDDWORDENUM_SENDialog d(&lista_, &filas_, 2, 2);
  d.OnInitDialog();
  d.show();
  d.Lista()->clearSelection();
  for (int id : {ID_ACEPTAR, IDC_SENIAL_SIGUIENTE, IDC_SENIAL_ANTERIOR}) Boton(d, id)->click();
  EXPECT_EQ(host().beeps(), 3);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.Ajuste(), bloqueo);
  EXPECT_EQ(PC(bloqueo, 2), 0x0101);
  EXPECT_EQ(bloqueo->bits_diff, 0u);
  EXPECT_EQ(ld_->tot_diffs, 0);
  EXPECT_TRUE(filas_.refrescadas.empty());
}

// A neighbouring signal setting whose PC copy holds no value in its table is
// not gone on to: a value stored there would be neither shown nor counted.
TEST_F(DialogoSenial, TheArrowsDoNotGoOnToASignalSettingWithoutAPcValue) {
  NODO_AJUSTE* alarma = filas_.ajustes[3];
  NODO_AJUSTE* disparo = filas_.ajustes[4];
  alarma->bits_valor_PC &= ~1u;
  disparo->bits_valor_PC &= ~(1u << 2);
  const int32_t alarma_antes = PC(alarma, 0);
  CDDWORDENUM_SENDialog d(&lista_, &filas_, 2, 2);
  d.OnInitDialog();
  Elige(d, QStringLiteral("Entrada 2"));
  Boton(d, IDC_SENIAL_SIGUIENTE)->click();
  EXPECT_EQ(host().beeps(), 1);
  EXPECT_EQ(d.Fila(), 2);
  EXPECT_EQ(PC(filas_.ajustes[2], 2), 0x0102);
  EXPECT_EQ(PC(alarma, 0), alarma_antes);
  // Nor does the entry open a dialog on such a row.
  EXPECT_EQ(EditaSenialFila(&lista_, &filas_, 3, QPoint()), CANCELAR);
  EXPECT_EQ(SenialEditable(alarma), false);
  ld_->cur_tab = 0;
  EXPECT_EQ(SenialEditable(disparo), true);
}

// A value that names no signal of the device, or a signal of a class the
// setting does not offer: the offered groups are listed with the first
// shown, nothing is selected, and nothing is stored until a pick.
TEST_F(DialogoSenial, AValueOutsideTheOfferedGroupsPreselectsNothing) {
  const struct {
    const char* caso;
    int32_t valor;
  } casos[] = {{"sin señal", 0x7777}, {"led, clase no ofrecida", 0x0301}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    NODO_AJUSTE* bloqueo = filas_.ajustes[2];
    PonPC(bloqueo, 2, c.valor);
    host().Clear();
    CDDWORDENUM_SENDialog d(&lista_, &filas_, 2, 2);
    d.OnInitDialog();
    EXPECT_EQ(d.Grupos()->count(), 2);
    EXPECT_EQ(d.Grupos()->currentIndex(), 0);
    EXPECT_GT(d.Lista()->count(), 0);
    EXPECT_TRUE(Elegida(d.Lista()).isEmpty());
    EXPECT_TRUE(d.Busqueda()->text().isEmpty());
    d.Grupos()->setCurrentIndex(1);
    EXPECT_TRUE(Elegida(d.Lista()).isEmpty());
    d.Todas()->click();
    EXPECT_TRUE(Elegida(d.Lista()).isEmpty());
    Boton(d, ID_ACEPTAR)->click();
    EXPECT_EQ(host().beeps(), 1);
    EXPECT_EQ(PC(bloqueo, 2), c.valor);
    EXPECT_TRUE(filas_.refrescadas.empty());
    Elige(d, QStringLiteral("Salida 2"));
    Boton(d, ID_ACEPTAR)->click();
    EXPECT_EQ(d.result(), ACEPTAR);
    EXPECT_EQ(PC(bloqueo, 2), 0x0202);
    EXPECT_TRUE(TextosCajas().empty()) << TextosCajas().front();
    filas_.refrescadas.clear();
  }
}

// The controls follow their anchors: the search box stretches across, the
// list both ways, the group box along the bottom; the labels and buttons keep
// their size. The opening size is the smallest.
TEST_F(DialogoSenial, ControlsFollowTheirAnchorsOnResize) {
  CDDWORDENUM_SENDialog d(&lista_, &filas_, 2, 2);
  d.OnInitDialog();
  d.show();
  prueba::ProcesaEventos();
  const QSize inicial = d.size();
  EXPECT_EQ(d.minimumSize(), inicial);
  const struct {
    int id;
    QPoint mueve;  // per (100, 80) of growth
    QSize crece;
  } casos[] = {
      {IDC_ETIQUETA_SENIALES, {0, 0}, {0, 0}},  {IDC_BUSQUEDA_SENIAL, {0, 0}, {100, 0}},
      {IDC_LISTA_SENIALES, {0, 0}, {100, 80}},  {IDC_ETIQUETA_GRUPOS, {0, 80}, {0, 0}},
      {IDC_TODAS_SENIALES, {100, 80}, {0, 0}},  {IDC_GRUPOS_SENIALES, {0, 80}, {100, 0}},
      {IDC_SENIAL_ANTERIOR, {100, 80}, {0, 0}}, {ID_ACEPTAR, {100, 80}, {0, 0}},
      {IDC_SENIAL_SIGUIENTE, {100, 80}, {0, 0}}, {ID_CANCELAR, {100, 80}, {0, 0}},
  };
  std::vector<QRect> antes;
  for (const auto& c : casos) {
    ASSERT_NE(ItemDialogo(&d, c.id), nullptr) << c.id;
    antes.push_back(ItemDialogo(&d, c.id)->geometry());
  }
  d.resize(inicial + QSize(100, 80));
  prueba::ProcesaEventos();
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    const QRect r = ItemDialogo(&d, casos[i].id)->geometry();
    EXPECT_EQ(r.topLeft(), antes[i].topLeft() + casos[i].mueve) << casos[i].id;
    EXPECT_EQ(r.size(), antes[i].size() + casos[i].crece) << casos[i].id;
  }
  d.resize(inicial - QSize(50, 50));
  prueba::ProcesaEventos();
  EXPECT_EQ(d.size(), inicial);
  for (std::size_t i = 0; i < std::size(casos); ++i) EXPECT_EQ(ItemDialogo(&d, casos[i].id)->geometry(), antes[i]);
}

TEST(PosicionJuntoPuntero, BesideThePointerKeptAThirdOfItsHeightInside) {
  const QSize tam(300, 240);  // a third of the height: 80
  const QRect escritorio(0, 0, 1024, 768);
  const struct {
    QPoint puntero;
    QPoint esperada;
  } casos[] = {
      {{100, 300}, {250, 220}},   // right of it by half the width, a third of the height up
      {{600, 300}, {0, 220}},     // 750 + 300 would pass 1024: twice the width left of it
      {{574, 300}, {724, 220}},   // 724 + 300 = 1024: still fits
      {{100, 50}, {250, 80}},     // not above a third of the height from the top
      {{100, 760}, {250, 448}},   // nor below 768 - 240 - 80
  };
  for (const auto& c : casos) {
    EXPECT_EQ(PosicionJuntoPuntero(tam, c.puntero, escritorio), c.esperada) << c.puntero.x() << "," << c.puntero.y();
  }
  // A second screen to the right: the same within its own area.
  EXPECT_EQ(PosicionJuntoPuntero(tam, QPoint(1124, 300), QRect(1024, 0, 1024, 768)), QPoint(1274, 220));
}

// Run modally: "->" then "Aceptar" fill two settings and end accepted;
// Escape ends cancelled with what "->" stored kept.
TEST_F(DialogoSenial, TheEntryRunsTheDialogModallyAndTellsHowItEnded) {
  NODO_AJUSTE* bloqueo = filas_.ajustes[2];
  NODO_AJUSTE* alarma = filas_.ajustes[3];
  prueba::AlAbrirModal([](QWidget* w) {
    auto* d = static_cast<CDDWORDENUM_SENDialog*>(w);
    d->Lista()->setCurrentRow(d->Lista()->count() - 1);
    static_cast<QPushButton*>(ItemDialogo(d, IDC_SENIAL_SIGUIENTE))->click();
    d->Lista()->setCurrentRow(1);
    static_cast<QPushButton*>(ItemDialogo(d, ID_ACEPTAR))->click();
  });
  EXPECT_EQ(EditaSenialFila(&lista_, &filas_, 2, QPoint(200, 200)), ACEPTAR);
  EXPECT_EQ(PC(bloqueo, 2), 0x0106);
  EXPECT_EQ(PC(alarma, 0), 0x0202);

  prueba::AlAbrirModal([](QWidget* w) {
    auto* d = static_cast<CDDWORDENUM_SENDialog*>(w);
    d->Lista()->setCurrentRow(1);
    static_cast<QPushButton*>(ItemDialogo(d, IDC_SENIAL_SIGUIENTE))->click();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_EQ(EditaSenialFila(&lista_, &filas_, 2, QPoint(200, 200)), CANCELAR);
  EXPECT_EQ(PC(bloqueo, 2), 0x0102);
  // Rows that are no signal setting open nothing.
  for (int fila : {-1, 0, 1, 5, 6}) EXPECT_EQ(EditaSenialFila(&lista_, &filas_, fila, QPoint()), CANCELAR) << fila;
}

}  // namespace
