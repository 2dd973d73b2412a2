// Editing new values in place: which new-value cells open an editor, the loop
// that goes on with Tab, Shift+Tab and the arrows (round the list) or with a
// press on another cell, joint edits of a group, the repaints after a value,
// the signal dialog for a signal setting pressed alone, and "Editar
// selección". Editors answer from a script; the last test runs the real
// ones.

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "widgets/dialogo_tipo.h"
#include "core/orden_bytes.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "tests/app/prueba_qt.h"
#include "tests/model/arbol_prueba.h"
#include "views/settings/edicion_ajustes.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

enum Clase { AJUSTE, GRUPO, REGISTRO };

bool AlgunaContiene(const std::vector<std::string>& textos, const std::string& trozo) {
  for (const std::string& t : textos) {
    if (t.find(trozo) != std::string::npos) return true;
  }
  return false;
}

struct FilaPrueba {
  Clase clase = AJUSTE;
  NODO_AJUSTE* ajuste = nullptr;  // a setting row's, or a register row's mask setting
  bool valor_propio = false;
  bool editable = false;
  bool valor_pc = false;
  // What the row edits together; nullopt when its settings cannot take one
  // value.
  std::optional<std::vector<NODO_AJUSTE*>> conjunta;
};

constexpr int kAltoFila = 20;
constexpr int kXValorNuevo = 300;
constexpr int kAnchoValorNuevo = 100;

// The list's rows as a table; what the loop does to them goes to a log.
class FilasPrueba : public FilasEdicion {
 public:
  explicit FilasPrueba(LOGICAL_DEVICE* ld) : ld_(ld) {
    ventana.setGeometry(50, 50, 600, 400);
    ventana.show();
  }

  std::vector<FilaPrueba> filas;
  std::vector<std::string> log;
  std::optional<std::vector<NODO_AJUSTE*>> seleccion;
  int primera_seleccionada = -1;
  int primera_visible = 0;
  int por_pagina = 100;
  QWidget ventana;

  // The screen point of a row's column.
  static QPoint Punto(int fila, int columna) {
    const int x = columna == kColumnaValorNuevo ? kXValorNuevo + 10 : 10;
    return {x, 100 + fila * kAltoFila + 5};
  }
  std::vector<int> Repintadas() const {
    std::vector<int> r;
    for (const std::string& e : log) {
      if (e.rfind("fila ", 0) == 0) r.push_back(std::stoi(e.substr(5)));
    }
    return r;
  }

  NODO_AJUSTE* AjusteFila(int f) override {
    return Dentro(f) && filas[f].clase == AJUSTE ? filas[f].ajuste : nullptr;
  }
  void SeleccionaFila(int f, bool s) override { log.push_back((s ? "selecciona " : "quita ") + std::to_string(f)); }
  void DeseleccionaFilas() override { log.push_back("deselecciona"); }
  void RefrescaFila(int f) override { log.push_back("rama " + std::to_string(f)); }

  QWidget* Ventana() override { return &ventana; }
  LOGICAL_DEVICE* Equipo() const override { return ld_; }
  int NumFilas() const override { return static_cast<int>(filas.size()); }
  bool EsFilaRegistro(int f) const override { return filas.at(f).clase == REGISTRO; }
  bool TieneValorPropio(int f) const override { return filas.at(f).valor_propio; }
  bool EsEditable(int f) const override { return filas.at(f).editable; }
  bool TieneValorPC(int f) const override { return filas.at(f).valor_pc; }
  NODO_AJUSTE* DameAjusteItem(int f) const override {
    return filas.at(f).clase == GRUPO ? nullptr : filas.at(f).ajuste;
  }
  bool RecogeSeleccionItem(int f, std::vector<NODO_AJUSTE*>* lista) const override {
    if (!filas.at(f).conjunta) return false;
    lista->insert(lista->end(), filas.at(f).conjunta->begin(), filas.at(f).conjunta->end());
    return true;
  }
  bool RecogeSeleccionLista(std::vector<NODO_AJUSTE*>* lista) const override {
    if (!seleccion) return false;
    *lista = *seleccion;
    return true;
  }
  int PrimeraFilaSeleccionada() const override { return primera_seleccionada; }
  QRect CeldaValorNuevo(int f) const override {
    return {kXValorNuevo, 100 + f * kAltoFila, kAnchoValorNuevo, kAltoFila};
  }
  int FilaEnPunto(QPoint p, int* columna) const override {
    const int f = (p.y() - 100) / kAltoFila;
    if (p.y() < 100 || f >= NumFilas()) return -1;
    *columna = p.x() >= kXValorNuevo && p.x() < kXValorNuevo + kAnchoValorNuevo ? kColumnaValorNuevo : 0;
    return f;
  }
  void AseguraColumnaValorNuevo() override { log.push_back("columna"); }
  void EnfocaFila(int f) override { log.push_back("enfoca " + std::to_string(f)); }
  void DaFoco() override { log.push_back("foco"); }
  void RepintaFila(int f) override { log.push_back("fila " + std::to_string(f)); }
  void RepintaLista() override { log.push_back("lista"); }
  int PrimeraVisible() const override { return primera_visible; }
  int FilasPorPagina() const override { return por_pagina; }

 private:
  bool Dentro(int f) const { return f >= 0 && f < NumFilas(); }
  LOGICAL_DEVICE* ld_;
};

// One answer of a scripted editor: its status and where the press that
// closed it fell (a row's column, or off every row).
struct Respuesta {
  Respuesta(int s = CANCELAR, int fila = -1, int col = kColumnaValorNuevo, bool f = false,
            std::function<void()> d = {})
      : status(s), fila_pulsada(fila), columna(col), fuera(f), durante(std::move(d)) {}
  int status;
  int fila_pulsada;
  int columna;
  bool fuera;
  std::function<void()> durante;  // what happens while it is open
};
using Guiones = std::vector<Respuesta>;

struct Llamada {
  std::string acro;
  int n_lista = 0;  // 0 for a single edit
  int32_t tabla = -1;
  QRect celda;
  bool lista_empieza_por_ajuste = true;
};

// Puts scripted runners in place of the real editors for its lifetime.
class Guion {
 public:
  explicit Guion(std::vector<Respuesta> respuestas) : respuestas_(std::move(respuestas)) {
    EjecutoresEdicionAjustes().editor = [this](QWidget*, NODO_AJUSTE* a, const QRect& celda, QPoint* punto,
                                               int32_t tabla, std::vector<NODO_AJUSTE*>* lista) {
      Llamada l;
      l.acro = a->acro_aju;
      l.n_lista = lista != nullptr ? static_cast<int>(lista->size()) : 0;
      l.tabla = tabla;
      l.celda = celda;
      l.lista_empieza_por_ajuste = lista == nullptr || (!lista->empty() && lista->front() == a);
      llamadas.push_back(l);
      if (siguiente_ >= respuestas_.size()) {
        ADD_FAILURE() << "an editor more than scripted, on " << l.acro;
        return CANCELAR;
      }
      const Respuesta& r = respuestas_[siguiente_++];
      if (r.durante) r.durante();
      if (r.fuera) *punto = QPoint(5, 5);
      if (r.fila_pulsada >= 0) *punto = FilasPrueba::Punto(r.fila_pulsada, r.columna);
      return r.status;
    };
    EjecutoresEdicionAjustes().senial = [this](QWidget*, FilasSenial*, int fila, QPoint) {
      seniales.push_back(fila);
      return ACEPTAR;
    };
  }
  ~Guion() { RestauraEjecutoresEdicion(); }
  Guion(const Guion&) = delete;
  Guion& operator=(const Guion&) = delete;

  std::vector<std::string> Acros() const {
    std::vector<std::string> r;
    for (const Llamada& l : llamadas) r.push_back(l.acro + "/" + std::to_string(l.n_lista));
    return r;
  }
  bool Agotado() const { return siguiente_ == respuestas_.size(); }

  std::vector<Llamada> llamadas;
  std::vector<int> seniales;

 private:
  std::vector<Respuesta> respuestas_;
  std::size_t siguiente_ = 0;
};

class EdicionAjustes : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ld = CreaLD();
    ld->n_tablas = 2;
    ld->cur_tab = 1;
    grp = prueba::GrupoAju(ld, nullptr, "AJS");
    ld->p_grp_ajs = grp;
  }
  void TearDown() override {
    LiberaLD(ld);
    PruebaQt::TearDown();
  }

  NODO_AJUSTE* Enum(const char* acro) { return prueba::AjusteEnum(ld, grp, acro, DDWORDENUM, 4); }
  NODO_AJUSTE* Senial(const char* acro) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DDWORDENUM_SEN, false);
    auto* r = NuevoRegistro<ADIC_ENUM_SEN>();
    r->p_datos_Rele = NuevoRegistro<uint8_t>(4);
    r->p_datos_PC = NuevoRegistro<uint8_t>(4);
    a->inf_adic.p_adic_dword_enum_Sen = r;
    return a;
  }
  // A scaled setting naming its factors and divisors.
  NODO_AJUSTE* Escalado(const char* acro, int32_t tipo, std::vector<const char*> facs,
                        std::vector<const char*> divs) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, tipo, false);
    auto* r = NuevoRegistro<ADIC_FLOAT_FAC>();
    r->num_facs = static_cast<int32_t>(facs.size());
    for (std::size_t k = 0; k < facs.size(); ++k) prueba::Copia(r->acros_facs[k], facs[k]);
    r->num_divs = static_cast<int32_t>(divs.size());
    for (std::size_t k = 0; k < divs.size(); ++k) prueba::Copia(r->acros_divs[k], divs[k]);
    r->p_datos_Rele = NuevoRegistro<uint8_t>(4);
    r->p_datos_PC = NuevoRegistro<uint8_t>(4);
    a->inf_adic.p_adic_float_fac = r;
    return a;
  }
  static FilaPrueba Valor(NODO_AJUSTE* a, bool editable = true, bool pc = true,
                          std::optional<std::vector<NODO_AJUSTE*>> conjunta = std::nullopt) {
    return FilaPrueba{AJUSTE, a, true, editable, pc, std::move(conjunta)};
  }
  static FilaPrueba Grupo(std::optional<std::vector<NODO_AJUSTE*>> conjunta) {
    return FilaPrueba{GRUPO, nullptr, false, false, false, std::move(conjunta)};
  }

  // The list the loop tests walk: editable rows 0, 2, 7 and 8.
  void ListaMixta(FilasPrueba& f) {
    NODO_AJUSTE* a1 = Enum("A1");
    NODO_AJUSTE* a2 = Enum("A2");
    NODO_AJUSTE* a3 = Enum("A3");
    NODO_AJUSTE* a4 = Enum("A4");
    NODO_AJUSTE* a5 = Enum("A5");
    NODO_AJUSTE* masc = prueba::Ajuste(ld, grp, "MASC", DMASCS, false);
    NODO_AJUSTE* sen = Senial("SEN");
    NODO_AJUSTE* a6 = Enum("A6");
    f.filas = {
        Valor(a1),                                 // 0
        Valor(a2, true, false),                    // 1: no PC value in the table shown
        Grupo(std::vector<NODO_AJUSTE*>{a3, a4}),  // 2: a group taking one value
        FilaPrueba{REGISTRO, masc, false, false, false, std::nullopt},  // 3
        Valor(a5, false),                          // 4: not editable
        Grupo(std::vector<NODO_AJUSTE*>{}),        // 5: a group with nothing valued
        Grupo(std::nullopt),                       // 6: a group whose settings differ
        Valor(sen),                                // 7: a signal setting
        Valor(a6, true, true, std::vector<NODO_AJUSTE*>{a6}),  // 8: edited jointly when reached
    };
  }

  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;
};

TEST_F(EdicionAjustes, APressOnANewValueCellOpensWhatTheRowAllows) {
  const struct {
    int fila;
    std::vector<std::string> editores;  // acronym / joint-edit size
    std::vector<int> seniales;
  } casos[] = {
      {0, {"A1/0"}, {}},
      {1, {}, {}},  // its PC copy holds no value here
      {2, {"A3/2"}, {}},
      {3, {}, {}},
      {4, {}, {}},
      {5, {}, {}},
      {6, {}, {}},  // one setting cannot take the others' value: nothing
      {7, {}, {7}},  // the signal dialog, not the choice editor
      {8, {"A6/0"}, {}},  // a valued row pressed is edited alone
      {-1, {}, {}},
      {9, {}, {}},
  };
  FilasPrueba f(ld);
  ListaMixta(f);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fila);
    f.log.clear();
    Guion guion(Guiones{Respuesta()});
    EditaCeldaAjuste(f, c.fila);
    EXPECT_EQ(guion.Acros(), c.editores);
    EXPECT_EQ(guion.seniales, c.seniales);
    const bool abre = !c.editores.empty() || !c.seniales.empty();
    // The new-value column is brought into view before anything opens.
    EXPECT_EQ(!f.log.empty() && f.log.front() == "columna", abre) << testing::PrintToString(f.log);
    if (!abre) {
      EXPECT_TRUE(f.log.empty()) << testing::PrintToString(f.log);
    }
  }
}

TEST_F(EdicionAjustes, TheLoopGoesOnByKeyOrByAPressOnAnotherCell) {
  const struct {
    const char* nombre;
    int inicio;
    std::vector<Respuesta> guion;
    std::vector<std::string> editores;
  } casos[] = {
      {"Tab through the editable rows, from the last back to the first",
       0,
       {{ACEPTAR_SIGUIENTE}, {ACEPTAR_SIGUIENTE}, {ACEPTAR_SIGUIENTE}, {ACEPTAR_SIGUIENTE}, {CANCELAR}},
       // The signal row reached by Tab gets the choice editor; a row that
       // edits jointly gets a selection of one.
       {"A1/0", "A3/2", "SEN/0", "A6/1", "A1/0"}},
      {"Shift+Tab on the first goes to the last",
       0,
       {{ACEPTAR_ANTERIOR}, {ACEPTAR_ANTERIOR}, {ACEPTAR_ANTERIOR}, {CANCELAR}},
       {"A1/0", "A6/1", "SEN/0", "A3/2"}},
      {"from a group on", 2, {{ACEPTAR_SIGUIENTE}, {ACEPTAR}}, {"A3/2", "SEN/0"}},
      {"an accepting press on another editable cell goes on there",
       0,
       {{ACEPTAR, 8}, {CANCELAR, 2}, {CANCELAR}},
       {"A1/0", "A6/1", "A3/2"}},
      {"a cancelling press on the same row opens it again", 0, {{CANCELAR, 0}, {ACEPTAR}}, {"A1/0", "A1/0"}},
      {"a press on another column of an editable row ends", 0, {{ACEPTAR, 8, 0}}, {"A1/0"}},
      {"a press on a new-value cell that cannot be edited ends", 0, {{ACEPTAR, 1}}, {"A1/0"}},
      {"a press on a group that cannot take one value ends", 0, {{CANCELAR, 6}}, {"A1/0"}},
      {"a press off the rows ends", 0, {{ACEPTAR, -1, 3, true}}, {"A1/0"}},
      {"Enter ends", 0, {{ACEPTAR}}, {"A1/0"}},
      {"Esc ends", 0, {{CANCELAR}}, {"A1/0"}},
      {"an unknown answer counts as a cancel", 0, {{42, 8}, {42}}, {"A1/0", "A6/1"}},
      // A press reaching the list while an editor is open starts nothing
      // inside it.
      {"no edit inside an edit",
       0,
       {Respuesta(ACEPTAR_SIGUIENTE, -1, 3, false,
                  [] {
                    NODO_AJUSTE nodo{};
                    nodo.tipo_aj = DDWORDENUM;
                    FilasPrueba otra(nullptr);
                    otra.filas = {FilaPrueba{AJUSTE, &nodo, true, true, true, std::nullopt}};
                    otra.seleccion = std::vector<NODO_AJUSTE*>{&nodo};
                    otra.primera_seleccionada = 0;
                    EditaCeldaAjuste(otra, 0);
                    EditaSeleccionAjustes(otra);
                    EXPECT_EQ(otra.log, std::vector<std::string>{});
                  }),
        {CANCELAR}},
       {"A1/0", "A3/2"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    FilasPrueba f(ld);
    ListaMixta(f);
    Guion guion(c.guion);
    EditaCeldaAjuste(f, c.inicio);
    EXPECT_EQ(guion.Acros(), c.editores);
    EXPECT_TRUE(guion.Agotado());
    EXPECT_TRUE(guion.seniales.empty());
    // Nothing accepted, nothing refreshed.
    const bool acepta = std::any_of(c.guion.begin(), c.guion.end(), [](const Respuesta& r) {
      return r.status >= ACEPTAR && r.status <= ACEPTAR_ANTERIOR;
    });
    EXPECT_EQ(std::any_of(f.log.begin(), f.log.end(), [](const std::string& e) { return e.rfind("rama", 0) == 0; }),
              acepta);
    for (const Llamada& l : guion.llamadas) {
      EXPECT_TRUE(l.lista_empieza_por_ajuste) << l.acro;
      EXPECT_EQ(l.tabla, 0) << "settings without tables edit table 0";
    }
  }
}

TEST_F(EdicionAjustes, EachEditorLiesOverItsRowAndTheRowTakesTheFocus) {
  FilasPrueba f(ld);
  ListaMixta(f);
  for (int i : {0, 7}) f.filas[i].ajuste->tiene_tablas = true;
  Guion guion({{ACEPTAR_SIGUIENTE}, {ACEPTAR_SIGUIENTE}, {ACEPTAR, 0}, {CANCELAR}});
  EditaCeldaAjuste(f, 0);
  ASSERT_EQ(guion.llamadas.size(), 4u);
  const int filas_editadas[] = {0, 2, 7, 0};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(guion.llamadas[k].celda, f.CeldaValorNuevo(filas_editadas[k])) << k;
  }
  // With tables the device's current table; the group's settings have none.
  EXPECT_EQ(guion.llamadas[0].tabla, 1);
  EXPECT_EQ(guion.llamadas[1].tabla, 0);
  EXPECT_EQ(guion.llamadas[2].tabla, 1);
  // Accepted values refresh their branch (a joint one the whole list), the
  // list takes the focus back after each editor, and the row moved to gets
  // the focused state.
  EXPECT_EQ(f.log, (std::vector<std::string>{"columna", "foco", "rama 0", "enfoca 2", "foco", "rama 2", "lista",
                                             "enfoca 7", "foco", "rama 7", "enfoca 0", "foco"}));
}

TEST_F(EdicionAjustes, TheSearchWrapsAndIsBoundedByTheList) {
  FilasPrueba f(ld);
  ListaMixta(f);
  const struct {
    int desde;
    int status;
    int esperada;
  } casos[] = {
      {0, ACEPTAR_SIGUIENTE, 2}, {2, ACEPTAR_SIGUIENTE, 7}, {8, ACEPTAR_SIGUIENTE, 0},
      {0, ACEPTAR_ANTERIOR, 8},  {7, ACEPTAR_ANTERIOR, 2},  {3, ACEPTAR_ANTERIOR, 2},
  };
  for (const auto& c : casos) {
    int fila = c.desde;
    EXPECT_TRUE(BuscaItemEditable(f, &fila, c.status)) << c.desde;
    EXPECT_EQ(fila, c.esperada) << c.desde << " " << c.status;
  }
  // The only editable row comes back to itself.
  FilasPrueba sola(ld);
  sola.filas = {Valor(Enum("S1")), Valor(Enum("S2"), false)};
  for (int status : {ACEPTAR_SIGUIENTE, ACEPTAR_ANTERIOR}) {
    int fila = 0;
    EXPECT_TRUE(BuscaItemEditable(sola, &fila, status));
    EXPECT_EQ(fila, 0);
  }
  // A row that lost its PC value while its editor was open leaves nothing
  // to go on with: the loop ends instead of searching for ever.
  Guion guion(Guiones{Respuesta(ACEPTAR_SIGUIENTE, -1, 3, false, [&] { sola.filas[0].valor_pc = false; })});
  EditaCeldaAjuste(sola, 0);
  EXPECT_EQ(guion.Acros(), std::vector<std::string>{"S1/0"});
  int fila = 0;
  EXPECT_FALSE(BuscaItemEditable(sola, &fila, ACEPTAR_SIGUIENTE));
  EXPECT_EQ(fila, 0);
  FilasPrueba vacia(ld);
  EXPECT_FALSE(BuscaItemEditable(vacia, &fila, ACEPTAR_SIGUIENTE));
}

TEST_F(EdicionAjustes, ANewFactorRepaintsOnlyTheVisibleRowsThatNameIt) {
  FilasPrueba f(ld);
  NODO_AJUSTE* fac = prueba::AjusteFloat(ld, grp, "FAC", false, 2, 0, DFACTOR_DE_FLOAT);
  f.filas = {
      Valor(Escalado("S0", DFLOAT_CON_FAC, {"FAC"}, {})),                // 0: above the top row
      Valor(fac),                                                        // 1
      Valor(Escalado("S1", DFLOAT_CON_FAC, {"OTRO", "FAC"}, {})),         // 2: a factor
      Valor(Escalado("S2", DFLOAT_CON_FAC_RG_FIX, {}, {"FAC"})),          // 3: a divisor
      Valor(Escalado("S3", DFLOAT_CON_FAC, {"OTRO"}, {"FACTOR"})),        // 4: other names
      Valor(prueba::AjusteFloat(ld, grp, "S4", false)),                  // 5: not scaled
      Grupo(std::nullopt),                                               // 6
      Valor(Escalado("S5", DFLOAT_CON_FAC, {"FAC"}, {})),                // 7: below the page
  };
  f.primera_visible = 1;
  f.por_pagina = 6;
  const struct {
    int32_t tipo;
    std::vector<int> repintadas;
    bool informa;
  } casos[] = {
      {DFACTOR_DE_FLOAT, {2, 3}, false},
      {DDWORDENUM_RESET, {2, 3}, false},
      {DFLOAT, {}, false},
      {DFACTOR_DE_FLOAT_CON_SELECTOR, {}, true},  // never edited here
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tipo);
    f.log.clear();
    const std::size_t cajas = TextosCajas().size();
    fac->tipo_aj = c.tipo;
    PulsaAjusteFactor(f, 1);
    EXPECT_EQ(f.Repintadas(), c.repintadas);
    EXPECT_EQ(TextosCajas().size() > cajas, c.informa);
  }
  fac->tipo_aj = DFACTOR_DE_FLOAT;
  // A page past the last row stops at it; a group or register row has no
  // factor to follow.
  f.log.clear();
  f.primera_visible = 0;
  f.por_pagina = 50;
  PulsaAjusteFactor(f, 1);
  EXPECT_EQ(f.Repintadas(), (std::vector<int>{0, 2, 3, 7}));
  f.log.clear();
  PulsaAjusteFactor(f, 6);
  EXPECT_TRUE(f.log.empty());

  // In the loop: an accepted factor repaints its rows, a cancelled one not.
  for (int status : {ACEPTAR, CANCELAR}) {
    f.log.clear();
    f.filas[1].editable = true;
    Guion guion(Guiones{Respuesta(status)});
    EditaCeldaAjuste(f, 1);
    EXPECT_EQ(f.Repintadas(), status == ACEPTAR ? (std::vector<int>{0, 2, 3, 7}) : std::vector<int>{});
  }
}

TEST_F(EdicionAjustes, TheDispatcherChecksTheJointListAndPicksTheTable) {
  NODO_AJUSTE* con = Enum("CON");
  con->tiene_tablas = true;
  NODO_AJUSTE* sin = Enum("SIN");
  NODO_AJUSTE* fac = prueba::AjusteFloat(ld, grp, "FAC", false, 2, 0, DFACTOR_DE_FLOAT);
  QWidget ventana;
  Guion guion({{ACEPTAR}, {ACEPTAR}, {CANCELAR}, {CANCELAR}, {ACEPTAR_SIGUIENTE}});
  QPoint punto;
  EXPECT_EQ(AbreDialogoTipoAjuste(&ventana, con, QRect(), &punto, 1, nullptr), ACEPTAR);
  EXPECT_EQ(AbreDialogoTipoAjuste(&ventana, sin, QRect(), &punto, 1, nullptr), ACEPTAR);
  EXPECT_EQ(guion.llamadas[0].tabla, 1);
  EXPECT_EQ(guion.llamadas[1].tabla, 0);
  EXPECT_TRUE(TextosCajas().empty());
  // A list that does not start with the edited setting, and a setting that
  // is never edited jointly, are reported; the editor still runs.
  std::vector<NODO_AJUSTE*> otra{sin, con};
  AbreDialogoTipoAjuste(&ventana, con, QRect(), &punto, 1, &otra);
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "p_ajuste == p_ajuste_aux"));
  std::vector<NODO_AJUSTE*> factor{fac};
  AbreDialogoTipoAjuste(&ventana, fac, QRect(), &punto, 1, &factor);
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "EsAjusteMultieditable (p_ajuste)"));
  const std::size_t cajas = TextosCajas().size();
  std::vector<NODO_AJUSTE*> bien{con, sin};
  EXPECT_EQ(AbreDialogoTipoAjuste(&ventana, con, QRect(), &punto, 1, &bien), ACEPTAR_SIGUIENTE);
  EXPECT_EQ(guion.llamadas.back().n_lista, 2);
  EXPECT_EQ(TextosCajas().size(), cajas);
  EXPECT_EQ(AbreDialogoTipoAjuste(&ventana, nullptr, QRect(), &punto, 1, nullptr), CANCELAR);
  EXPECT_TRUE(guion.Agotado());
}

TEST_F(EdicionAjustes, EditarSeleccionGivesOneValueAndFollowsNothing) {
  FilasPrueba f(ld);
  ListaMixta(f);
  NODO_AJUSTE* a3 = f.filas[2].conjunta->at(0);
  NODO_AJUSTE* a4 = f.filas[2].conjunta->at(1);
  f.seleccion = std::vector<NODO_AJUSTE*>{a3, a4, f.filas[8].ajuste};
  f.primera_seleccionada = 2;
  const struct {
    Respuesta respuesta;
    bool acepta;
  } casos[] = {
      {{CANCELAR}, false},
      {{ACEPTAR}, true},
      {{ACEPTAR_SIGUIENTE}, true},
      {{ACEPTAR_ANTERIOR, 8}, true},
      {{CANCELAR, 8}, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.respuesta.status);
    f.log.clear();
    Guion guion(Guiones{c.respuesta});
    EXPECT_EQ(EditaSeleccionAjustes(f), c.acepta);
    ASSERT_EQ(guion.Acros(), std::vector<std::string>{"A3/3"});
    EXPECT_EQ(guion.llamadas[0].celda, f.CeldaValorNuevo(2));
    // The whole list again on a value; no branch, no move, no tree.
    EXPECT_EQ(f.log, c.acepta ? (std::vector<std::string>{"foco", "lista"}) : std::vector<std::string>{"foco"});
  }
  // A selection that cannot take one value, or holds no valued setting,
  // opens nothing.
  for (auto seleccion : {std::optional<std::vector<NODO_AJUSTE*>>{}, std::optional(std::vector<NODO_AJUSTE*>{})}) {
    f.seleccion = seleccion;
    f.log.clear();
    Guion guion(Guiones{});
    EXPECT_FALSE(EditaSeleccionAjustes(f));
    EXPECT_TRUE(guion.llamadas.empty());
    EXPECT_TRUE(f.log.empty());
  }
}

// The real editors: each accepted value is stored in the PC copy and
// recorded with its difference mark; Esc leaves the next row untouched.
TEST_F(EdicionAjustes, RealEditorsRecordEveryAcceptedValue) {
  ld->n_tablas = 1;
  ld->cur_tab = 0;
  FilasPrueba f(ld);
  std::vector<NODO_AJUSTE*> ajustes;
  for (const char* acro : {"R1", "R2"}) {
    NODO_AJUSTE* a = Enum(acro);
    // The PC differs from the relay, but no mark records it yet.
    Escribe32(a->inf_adic.p_adic_dword_enum->p_datos_PC, 10);
    Escribe32(a->inf_adic.p_adic_dword_enum->p_datos_Rele, 20);
    a->bits_valor_PC = a->bits_valor_rele = 1;
    ajustes.push_back(a);
    f.filas.push_back(Valor(a));
  }
  int abiertos = 0;
  prueba::AlAbrirModal([&](QWidget* primero) {
    ++abiertos;
    prueba::AlAbrirModal([&](QWidget* segundo) {
      ++abiertos;
      QTest::keyClick(segundo, Qt::Key_Escape);
    });
    QTest::keyClick(primero, Qt::Key_Down);
  });
  EditaCeldaAjuste(f, 0);
  EXPECT_EQ(abiertos, 2);
  EXPECT_EQ(ajustes[0]->bits_diff, 1u);
  EXPECT_EQ(ajustes[1]->bits_diff, 0u);
  EXPECT_EQ(ld->tot_diffs, 1);
  EXPECT_EQ(f.log, (std::vector<std::string>{"columna", "foco", "rama 0", "enfoca 1", "foco"}));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
