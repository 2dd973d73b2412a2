// The faults list and the fault report: a device record converted (pairs by
// the signal table, "Generales", the two types, cut counts), merged without
// repeats, ordered, shown with its columns and time modes, exported as text,
// printed and deleted; the report's measures; and the faults of the test
// relay through the list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "files/fachada_xml.h"
#include "core/mensajes_ventana.h"
#include "core/usuarios.h"
#include "files/comandos_ajustes.h"
#include "files/comandos_registros.h"
#include "files/documentos_xml_fachada.h"
#include "sessions/documentos_xml.h"
#include "files/texto_faltas.h"
#include "model/logical_device.h"
#include "model/textos_registros.h"
#include "model/tipos.h"
#include "platform/key_state.h"
#include "sessions/gestor_interno.h"
#include "tests/app/prueba_qt.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/views/paneles_prueba.h"
#include "tests/views/records/impresion_registros_prueba.h"
#include "views/records/dialogos_registros.h"
#include "views/records/informe_falta.h"
#include "views/records/lista_faltas.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

// Universal numbers of the sample devices: the pickup and trip of unit 50
// (the pickup names the trip in the signal table), two inputs, the fault
// and trip types.
constexpr int32_t kArr50 = 0x0400;
constexpr int32_t kDisp50 = 0x0401;
constexpr int32_t kEntrada1 = 0x0101;
constexpr int32_t kEntrada2 = 0x0102;
constexpr int32_t kTipoFalta = 100;
constexpr int32_t kTipoDisparo = 101;

int32_t Bits(float v) {
  return std::bit_cast<int32_t>(v);
}

FECHA_HORA_REG Fecha(int dia, int ms) {
  FECHA_HORA_REG f{};
  f.anio = 2024;
  f.mes = 3;
  f.dia = static_cast<uint8_t>(dia);
  f.hora = 9;
  f.minuto = 22;
  f.milisegundos = ms;
  return f;
}

std::unique_ptr<FALTA_COM> Com(const std::vector<std::pair<int32_t, int32_t>>& seniales,
                               const std::vector<std::pair<int32_t, int32_t>>& generales = {},
                               const std::vector<int32_t>& analogicas = {}) {
  auto c = std::make_unique<FALTA_COM>();
  std::memset(c.get(), 0, sizeof *c);
  c->inicio_falta = Fecha(10, 250);
  c->orden_disparo = Fecha(10, 270);
  c->fin_falta = Fecha(10, 330);
  c->num_seniales = static_cast<int32_t>(seniales.size());
  for (std::size_t i = 0; i < seniales.size(); ++i) c->seniales[i] = {seniales[i].first, seniales[i].second};
  c->num_m_gen = static_cast<int32_t>(generales.size());
  for (std::size_t i = 0; i < generales.size(); ++i) c->m_gen[i] = {generales[i].first, generales[i].second};
  c->num_m_a_d = static_cast<int32_t>(analogicas.size());
  for (std::size_t i = 0; i < analogicas.size(); ++i) c->m_a_d[i] = {analogicas[i], Bits(1.5F), Bits(15.0F)};
  return c;
}

std::string Pares(const FALTA_REG& f) {
  std::string s;
  for (int32_t i = 0; i < f.num_s_a_d; ++i) {
    s += "(" + std::to_string(f.s_a_d[i].ss_a_d[0].num_senial_univ) + "," +
         std::to_string(f.s_a_d[i].ss_a_d[1].num_senial_univ) + ")";
  }
  return s;
}

std::string Generales(const FALTA_REG& f) {
  std::string s;
  for (int32_t i = 0; i < f.num_s_gen; ++i) s += std::to_string(f.s_gen[i].num_senial_univ) + ";";
  return s;
}

std::string Leer(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

int Cuenta(const std::string& texto, const std::string& trozo) {
  int n = 0;
  for (std::size_t p = texto.find(trozo); p != std::string::npos; p = texto.find(trozo, p + 1)) ++n;
  return n;
}

std::vector<std::string> g_impresos;

std::string Unidos(const std::vector<std::string>& v) {
  std::string t;
  for (const std::string& x : v) t += x + "\n";
  return t;
}

// The right-hand view's stand-in that also keeps the titles' texts.
class Vista : public prueba::VistaPrueba {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam l) override {
    if (id == WM_TITULO_VISTA && w != 0) titulo = reinterpret_cast<const char*>(w);
    return VistaPrueba::HandleMessage(id, w, l);
  }
  std::string titulo;
};

class ListaFaltas : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    InicGestorInterno();
    CFaltasListCtrl::diagnostico = false;
    salidas_previas_ = SalidasAjustes();
    SALIDAS_AJUSTES s = salidas_previas_;
    s.ImprimeFicheroHtml = [](const char* path, const LOGICAL_DEVICE*) { g_impresos.emplace_back(path); };
    FijaSalidasAjustes(s);
    g_impresos.clear();
  }
  void TearDown() override {
    platform::DefaultKeyState().SetHeld(platform::ModifierKey::kControl, false);
    platform::DefaultKeyState().SetHeld(platform::ModifierKey::kShift, false);
    platform::DefaultKeyState().SetHeld(platform::ModifierKey::kAlt, false);
    FijaSalidasAjustes(salidas_previas_);
    for (auto& s : sesiones_) {
      if (s->ld() != nullptr && s->ld()->p_faltas != nullptr) {
        for (FALTA_REG* f : *s->ld()->p_faltas) delete f;
        s->ld()->p_faltas->clear();
      }
    }
    sesiones_.clear();
    PruebaQt::TearDown();
  }
  LOGICAL_DEVICE* Equipo(const char* perfil = "LPDF7200") {
    sesiones_.push_back(std::make_unique<prueba::SesionEmulada>(
        std::vector<prueba::EquipoEmulado>{{1, kPerfiles + perfil + ".prp", ""}}));
    if (!sesiones_.back()->Construye()) return nullptr;
    return sesiones_.back()->ld();
  }
  static void TeclasEspeciales(bool si) {
    platform::DefaultKeyState().SetHeld(platform::ModifierKey::kControl, si);
    platform::DefaultKeyState().SetHeld(platform::ModifierKey::kShift, si);
    platform::DefaultKeyState().SetHeld(platform::ModifierKey::kAlt, si);
  }
  // Faults at 09:22 of days 10 + k with these fault-type texts.
  static void Anade(LOGICAL_DEVICE* ld, const std::vector<const char*>& tipos) {
    std::vector<FALTA_REG> v(tipos.size());
    for (std::size_t k = 0; k < tipos.size(); ++k) {
      FALTA_REG& f = v[k];
      f = FALTA_REG{};
      f.fecha_inicio = Fecha(10 + static_cast<int>(k), 250);
      f.fecha_disparo = Fecha(10 + static_cast<int>(k), 270);
      f.fecha_fin = Fecha(10 + static_cast<int>(k), 330);
      std::snprintf(f.texto_tipo_falta, sizeof f.texto_tipo_falta, "%s", tipos[k]);
      f.mag_tipo_falta = f.mag_tipo_disparo = -1;
      f.marcado = 1;
    }
    AnadeFaltas(ld, v);
  }
  // "Guardar" of every row as a spreadsheet to the path, over the file or
  // after it.
  void GuardaXls(CFaltasListCtrl& lista, const std::filesystem::path& path, bool sobreescribir) {
    platform::RecordsExportAnswer r;
    r.path = path.string();
    r.filter_index = 2;
    r.choice = R_TODOS;
    r.overwrite = sobreescribir;
    host().QueueExportRecordsAnswer(r);
    lista.OnGuardar();
  }

  std::vector<std::unique_ptr<prueba::SesionEmulada>> sesiones_;
  SALIDAS_AJUSTES salidas_previas_;
};

// ---- conversion ------------------------------------------------------------------

// The signals pair by the signal table whatever their order; the rest are
// the other signals, unknown numbers and -1 places are left out.
TEST_F(ListaFaltas, SignalsPairByTheSignalTable) {
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  struct Caso {
    const char* nombre;
    std::vector<std::pair<int32_t, int32_t>> seniales;
    std::string pares;
    std::string generales;
  };
  const std::string arr = std::to_string(kArr50);
  const std::string disp = std::to_string(kDisp50);
  const std::string e1 = std::to_string(kEntrada1);
  const std::string e2 = std::to_string(kEntrada2);
  const std::vector<Caso> casos = {
      {"pickup, then its trip", {{kArr50, 1}, {kDisp50, 1}}, "(" + arr + "," + disp + ")", ""},
      {"trip, then its pickup", {{kDisp50, 1}, {kEntrada1, 0}, {kArr50, 1}}, "(" + arr + "," + disp + ")", e1 + ";"},
      {"pickup without its trip", {{kArr50, 1}, {kEntrada2, 1}}, "(" + arr + ",-1)", e2 + ";"},
      {"trip without its pickup", {{kDisp50, 1}}, "(-1," + disp + ")", ""},
      {"two pickups, one trip", {{kArr50, 1}, {kArr50, 0}, {kDisp50, 1}}, "(" + arr + "," + disp + ")(" + arr + ",-1)",
       ""},
      {"unknown and empty places", {{0x7777, 1}, {-1, 1}, {kEntrada1, 1}}, "", e1 + ";"},
      {"nothing", {}, "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto com = Com(c.seniales);
    auto f = std::make_unique<FALTA_REG>();
    ConvierteFaltaCom(ld, f.get(), *com);
    EXPECT_EQ(Pares(*f), c.pares);
    EXPECT_EQ(Generales(*f), c.generales);
    EXPECT_EQ(f->marcado, 1);
    EXPECT_EQ(f->guardado, 0);
  }
  // The trip found later keeps its own value.
  const auto com = Com({{kArr50, 0}, {kDisp50, 1}});
  auto f = std::make_unique<FALTA_REG>();
  ConvierteFaltaCom(ld, f.get(), *com);
  EXPECT_EQ(f->s_a_d[0].ss_a_d[0].valor_senial, 0);
  EXPECT_EQ(f->s_a_d[0].ss_a_d[1].valor_senial, 1);
}

// The fault type is a float cut to an integer; one that is not a number,
// infinite or beyond 32 bits matches no option. The trip type is an integer.
TEST_F(ListaFaltas, TypesFromTheGeneralMagnitudes) {
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  ASSERT_NE(ld->p_mag_tipofalta, nullptr);
  ASSERT_NE(ld->p_mag_tipodisparo, nullptr);
  struct Caso {
    int32_t bits;
    const char* texto;
    int valor;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const Caso& c : {Caso{Bits(2.9F), "Fase B", 2}, Caso{Bits(0.0F), "Sin falta", 0}, Caso{Bits(4.99F), "Tierra", 4},
                        Caso{Bits(nan), "************", 0}, Caso{Bits(inf), "************", 0},
                        Caso{Bits(-inf), "************", 0}, Caso{Bits(1e10F), "************", 0},
                        Caso{Bits(7.0F), "<<!!op=7 >>", 7}}) {
    SCOPED_TRACE(c.texto);
    const auto com = Com({}, {{8, Bits(50.0F)}, {kTipoFalta, c.bits}, {kTipoDisparo, 2}, {77, 5}});
    auto f = std::make_unique<FALTA_REG>();
    ConvierteFaltaCom(ld, f.get(), *com);
    EXPECT_STREQ(f->texto_tipo_falta, c.texto);
    EXPECT_EQ(f->mag_tipo_falta, kTipoFalta);
    EXPECT_EQ(f->valor_tipo_falta, c.valor);
    EXPECT_STREQ(f->texto_tipo_disparo, "Trifásico");
    EXPECT_EQ(f->valor_tipo_disparo, 2);
    // Magnitude 77 is in no table; the two types are not general magnitudes.
    ASSERT_EQ(f->num_m_gen, 1);
    EXPECT_EQ(f->m_gen[0].num_mag_univ, 8);
  }
  // Without a type in the record.
  const auto com = Com({}, {}, {1, 77, 21});
  auto f = std::make_unique<FALTA_REG>();
  ConvierteFaltaCom(ld, f.get(), *com);
  EXPECT_STREQ(f->texto_tipo_falta, "************");
  EXPECT_STREQ(f->texto_tipo_disparo, "************");
  EXPECT_EQ(f->mag_tipo_falta, -1);
  ASSERT_EQ(f->num_m_a_d, 2);
  EXPECT_EQ(f->m_a_d[1].num_mag_univ, 21);
}

// Counts a device gives beyond the arrays, or below zero, are cut.
TEST_F(ListaFaltas, CountsBeyondTheArraysAreCut) {
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  auto com = Com({});
  for (int i = 0; i < MAX_SENIALES_FALTA_COM; ++i) com->seniales[i] = {kEntrada1, 1};
  for (int i = 0; i < MAX_MAGS_FALTA_COM; ++i) com->m_a_d[i] = {1, 0, 0};
  for (int i = 0; i < MAX_MAGS_GEN_FALTA_COM; ++i) com->m_gen[i] = {8, 0};
  com->num_seniales = 1 << 30;
  com->num_m_a_d = 100000;
  com->num_m_gen = 100000;
  auto f = std::make_unique<FALTA_REG>();
  ConvierteFaltaCom(ld, f.get(), *com);
  EXPECT_EQ(f->num_s_gen, MAX_S_GEN);
  EXPECT_EQ(f->num_m_a_d, MAX_MAG_A_D);
  EXPECT_EQ(f->num_m_gen, MAX_MAG_GEN);
  com->num_seniales = -3;
  com->num_m_a_d = -1;
  com->num_m_gen = -1;
  ConvierteFaltaCom(ld, f.get(), *com);
  EXPECT_EQ(f->num_s_gen, 0);
  EXPECT_EQ(f->num_s_a_d, 0);
  EXPECT_EQ(f->num_m_a_d, 0);
  EXPECT_EQ(f->num_m_gen, 0);
}

// ---- order and merge --------------------------------------------------------------

TEST_F(ListaFaltas, OrderByEachColumnWithTiesByStart) {
  FALTA_REG a{}, b{};
  a.fecha_inicio = Fecha(10, 0);
  b.fecha_inicio = Fecha(11, 0);
  a.fecha_disparo = Fecha(12, 0);
  b.fecha_disparo = Fecha(11, 0);
  a.fecha_fin = b.fecha_fin = Fecha(12, 0);
  std::snprintf(a.texto_tipo_falta, 32, "Fase B");
  std::snprintf(b.texto_tipo_falta, 32, "Fase B");
  struct Caso {
    int32_t campo;
    bool asc;
    int signo;  // of a against b
  };
  for (const Caso& c : {Caso{-4, true, -1}, Caso{-4, false, 1}, Caso{-3, true, 1}, Caso{-3, false, -1},
                        Caso{-2, true, 0}, Caso{-1, true, -1}, Caso{-1, false, -1}, Caso{-5, true, -1},
                        Caso{-5, false, -1}}) {
    SCOPED_TRACE(std::to_string(c.campo) + (c.asc ? " asc" : " desc"));
    const int r = ComparaFaltas(a, b, c.campo, c.asc);
    EXPECT_EQ((r > 0) - (r < 0), c.signo);
  }
  // The saved mark first, then the text byte by byte (case counts).
  b.guardado = 1;
  EXPECT_LT(ComparaFaltas(a, b, -5, true), 0);
  EXPECT_GT(ComparaFaltas(a, b, -5, false), 0);
  std::snprintf(b.texto_tipo_falta, 32, "fase B");
  EXPECT_LT(ComparaFaltas(a, b, -1, true), 0);
}

// A record with the three times of a listed one is not added, silently;
// the listed records lose their mark, the new ones keep theirs.
TEST_F(ListaFaltas, RepeatsAreNotAdded) {
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  Anade(ld, {"Fase A", "Fase B"});
  ASSERT_EQ(ld->p_faltas->size(), 2u);
  Vista vista;
  CFaltasListCtrl lista(&vista, ld);
  std::vector<FALTA_REG> nuevas(2);
  nuevas[0] = *(*ld->p_faltas)[1];
  nuevas[1] = *(*ld->p_faltas)[1];
  nuevas[1].fecha_fin.milisegundos += 1;
  const std::size_t cajas = host().boxes().size();
  EXPECT_EQ(lista.AnadeFaltas(nuevas), 1);
  ASSERT_EQ(ld->p_faltas->size(), 3u);
  EXPECT_EQ((*ld->p_faltas)[0]->marcado, 0);
  EXPECT_EQ((*ld->p_faltas)[1]->marcado, 0);
  EXPECT_EQ((*ld->p_faltas)[2]->marcado, 1);
  EXPECT_EQ(host().boxes().size(), cajas) << Unidos(TextosCajas());
}

// ---- the list ---------------------------------------------------------------------------

TEST_F(ListaFaltas, ColumnsTitleAndSortMarks) {
  for (const char* perfil : {"LPDF7200", "PUQ50000"}) {
    SCOPED_TRACE(perfil);
    LOGICAL_DEVICE* ld = Equipo(perfil);
    ASSERT_NE(ld, nullptr);
    ASSERT_NE(ld->p_faltas, nullptr);
    Anade(ld, {"Fase B", "Fase A", "Fase C"});
    Vista vista;
    CFaltasListCtrl lista(&vista, ld);
    const bool puq = ld->tipo_equipo == TIPO_PUQ;
    ASSERT_EQ(lista.columnCount(), puq ? 4 : 5);
    EXPECT_EQ(lista.TextoCabecera(0), "RegsSals");
    EXPECT_EQ(lista.TextoCabecera(1), "Inicio Falta");
    EXPECT_EQ(lista.TextoCabecera(2), "Orden Disparo");
    EXPECT_EQ(lista.TextoCabecera(3), "Fin Falta");
    if (!puq) {
      EXPECT_EQ(lista.TextoCabecera(4), "Tipo de falta");
    }
    ASSERT_EQ(lista.topLevelItemCount(), 3);
    EXPECT_EQ(lista.topLevelItem(0)->text(1), "10/03/2024 09:22:00.250");
    EXPECT_EQ(lista.topLevelItem(0)->text(2), "09:22:00.270");
    EXPECT_EQ(lista.topLevelItem(0)->text(3), "09:22:00.330");
    if (!puq) {
      EXPECT_EQ(lista.topLevelItem(0)->text(4), "Fase B");
    }
    EXPECT_EQ(ImagenCabecera(&lista, 1), 1);
    // Title: the kind and the count behind the session and device.
    EXPECT_EQ(Cuenta(vista.titulo, "Registros\\Faltas: 3 elementos"), 1) << vista.titulo;
    EXPECT_EQ(vista.titulo.rfind("\\", 0), 0u) << "behind the session and device";

    if (puq) continue;
    // By type ascending, then descending; start breaks the tie order.
    lista.OnColumnClick(4);
    EXPECT_EQ(lista.topLevelItem(0)->text(4), "Fase A");
    EXPECT_EQ(ImagenCabecera(&lista, 4), 1);
    EXPECT_EQ(ImagenCabecera(&lista, 1), -1);
    lista.OnColumnClick(4);
    EXPECT_EQ(lista.topLevelItem(0)->text(4), "Fase C");
    EXPECT_EQ(ImagenCabecera(&lista, 4), 0);
    EXPECT_EQ(ld->campo_orden_faltas, -1);
    EXPECT_FALSE(ld->orden_ascendente_faltas);
  }
}

// The selection survives a re-sort and a new list on the same device; the
// list tells the view the focused fault.
TEST_F(ListaFaltas, SelectionSurvivesSortingAndRebuilding) {
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  Anade(ld, {"Fase B", "Fase A", "Fase C"});
  Vista vista;
  {
    CFaltasListCtrl lista(&vista, ld);
    lista.clearSelection();
    lista.topLevelItem(1)->setSelected(true);  // day 11, "Fase A"
    lista.setCurrentItem(lista.topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
    ASSERT_NE(lista.DameFaltaSeleccionada(), nullptr);
    EXPECT_STREQ(lista.DameFaltaSeleccionada()->texto_tipo_falta, "Fase A");
    const auto focos = vista.Parametros(WM_FALTA_ELEGIDA);
    ASSERT_FALSE(focos.empty());
    EXPECT_EQ(reinterpret_cast<FALTA_REG*>(focos.back()), lista.DameFaltaSeleccionada());
    lista.OnColumnClick(4);
    ASSERT_EQ(lista.selectedItems().size(), 1);
    EXPECT_EQ(lista.selectedItems().front()->text(4), "Fase A");
    EXPECT_EQ(lista.indexOfTopLevelItem(lista.selectedItems().front()), 0);
    lista.setColumnWidth(2, 123);
    lista.setCurrentItem(lista.topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    lista.OnCmdColumnaHora();
  }
  CFaltasListCtrl otra(&vista, ld);
  EXPECT_EQ(otra.columnWidth(2), 123) << "widths kept for the run";
  EXPECT_EQ(otra.TextoCabecera(1), "Intervalo") << "the time mode lives with the device";
  EXPECT_EQ(otra.topLevelItem(0)->text(1), " 000.000");
  ASSERT_EQ(otra.selectedItems().size(), 1);
  EXPECT_EQ(otra.selectedItems().front()->text(4), "Fase A");
  EXPECT_EQ(otra.topLevelItem(0)->text(4), "Fase A") << "the order lives with the device";
}

// Start/interval toggle: the focused fault's start is the origin; an
// invalid start does not switch it on; an empty list says so.
TEST_F(ListaFaltas, StartIntervalToggle) {
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  Vista vista;
  {
    CFaltasListCtrl vacia(&vista, ld);
    vacia.OnCmdColumnaHora();
    vacia.OnSeleccionarTodo();
    EXPECT_EQ(Cuenta(Unidos(TextosCajas()), "No hay faltas"), 2);
  }
  Anade(ld, {"Fase A", "Fase B"});
  CFaltasListCtrl lista(&vista, ld);
  lista.setCurrentItem(lista.topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
  lista.OnCmdColumnaHora();
  EXPECT_TRUE(ld->con_intervalo_faltas);
  EXPECT_EQ(lista.TextoCabecera(1), "Intervalo");
  EXPECT_EQ(lista.headerItem()->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(lista.topLevelItem(1)->text(1), " 000.000");
  EXPECT_EQ(lista.topLevelItem(0)->text(1), "-86400.000");
  lista.OnCmdColumnaHora();
  EXPECT_FALSE(ld->con_intervalo_faltas);
  EXPECT_EQ(lista.TextoCabecera(1), "Inicio Falta");
  EXPECT_EQ(lista.topLevelItem(0)->text(1), "10/03/2024 09:22:00.250");
  // A start that is not a date keeps the start times.
  (*ld->p_faltas)[1]->fecha_inicio.mes = 13;
  lista.Rellena();
  lista.setCurrentItem(lista.topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
  ASSERT_EQ(lista.DameFaltaSeleccionada(), (*ld->p_faltas)[1]);
  lista.OnCmdColumnaHora();
  EXPECT_FALSE(ld->con_intervalo_faltas);
  // Without a focused row nothing happens.
  lista.setCurrentItem(nullptr);
  lista.OnCmdColumnaHora();
  EXPECT_FALSE(ld->con_intervalo_faltas);
}

// Ctrl, Shift and Alt with a header click flip the names' numbers for the
// reports opened afterwards and sort nothing.
TEST_F(ListaFaltas, SpecialKeysOnAHeaderFlipTheReportNames) {
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  Anade(ld, {"Fase B", "Fase A"});
  Vista vista;
  CFaltasListCtrl lista(&vista, ld);
  TeclasEspeciales(true);
  lista.OnColumnClick(4);
  TeclasEspeciales(false);
  EXPECT_TRUE(CFaltasListCtrl::diagnostico);
  EXPECT_EQ(ld->campo_orden_faltas, -4);
  EXPECT_EQ(lista.topLevelItem(0)->text(4), "Fase B");
  CFaltaScrollView informe(&vista, lista.font(), ld, CFaltasListCtrl::diagnostico);
  EXPECT_TRUE(informe.Diagnostico());
}

// Delete (the key and the list's own command) takes the selected rows; the
// last row is selected after it; the view's command asks the scope.
TEST_F(ListaFaltas, DeleteTakesTheSelectedRows) {
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  Anade(ld, {"Fase A", "Fase B", "Fase C"});
  Vista vista;
  CFaltasListCtrl lista(&vista, ld);
  lista.clearSelection();
  lista.topLevelItem(0)->setSelected(true);
  QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(&lista, &tecla);
  ASSERT_EQ(ld->p_faltas->size(), 2u);
  ASSERT_EQ(lista.topLevelItemCount(), 2);
  EXPECT_EQ(lista.topLevelItem(0)->text(4), "Fase B");
  ASSERT_EQ(lista.selectedItems().size(), 1);
  EXPECT_EQ(lista.selectedItems().front(), lista.topLevelItem(1));
  // The scope dialog cancelled: nothing goes.
  prueba::AlAbrirModal([](QWidget* w) { w->close(); });
  lista.OnBorrar();
  EXPECT_EQ(ld->p_faltas->size(), 2u);
  // "Todos".
  prueba::AlAbrirModal([](QWidget* w) {
    auto* d = dynamic_cast<CSelecRegsDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->Todos()->setChecked(true);
    d->accept();
  });
  lista.OnBorrar();
  EXPECT_TRUE(ld->p_faltas->empty());
  EXPECT_EQ(lista.topLevelItemCount(), 0);
  lista.OnBorrar(1);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "No hay faltas"));
}

// "Imprimir" writes the chosen rows to the faults print file and hands it
// to the print job.
TEST_F(ListaFaltas, PrintHandsTheChosenRowsToThePrintJob) {
  ASSERT_TRUE(cfg().PreparaDirectorios());
  const std::filesystem::path xml = cfg().GetPathWorkXml();
  std::filesystem::create_directories(xml);
  std::filesystem::copy(std::filesystem::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara/locappdat/xml", xml,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  const std::string dtd = PathDtdXml();
  const std::string xsl = PathXslXml();
  ASSERT_TRUE(FijaRutaDTDXML(cfg().GetPathDocDtd()));
  ASSERT_TRUE(FijaRutaHojaEstiloXML(cfg().GetDocXslt()));
  FijaDocumentosXML(DocumentosXMLFachada());
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  Anade(ld, {"Fase A", "Fase B", "Fase C"});
  Vista vista;
  CFaltasListCtrl lista(&vista, ld);
  lista.clearSelection();
  lista.OnImprimir(1);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "No hay faltas seleccionadas"));
  EXPECT_TRUE(g_impresos.empty());
  lista.topLevelItem(0)->setSelected(true);
  lista.topLevelItem(2)->setSelected(true);
  lista.OnImprimir(1);
  ASSERT_EQ(g_impresos.size(), 1u) << Unidos(TextosCajas());
  EXPECT_EQ(std::filesystem::path(g_impresos[0]).filename(), "toprint_fal.xml");
  std::vector<FALTA_REG> leidas;
  ASSERT_TRUE(ImportaRegistrosFaltas(PETICION_REGISTROS{}, &leidas, ld, g_impresos[0].c_str()));
  ASSERT_EQ(leidas.size(), 2u);
  EXPECT_STREQ(leidas[0].texto_tipo_falta, "Fase A");
  EXPECT_STREQ(leidas[1].texto_tipo_falta, "Fase C");
  // Rendered with the program's stylesheet and printed: one line a fault.
  if (prueba::HayHerramientasImpresion()) {
    EXPECT_TRUE(prueba::UnaLineaPorRegistro(g_impresos[0], "fault", 2));
  }
  // Printing marks nothing saved.
  EXPECT_EQ(lista.topLevelItem(0)->text(0), " ");
  FijaDocumentosXML({});
  PathDtdXml() = dtd;
  PathXslXml() = xsl;
}

// ---- text export ------------------------------------------------------------------

// One block per export: the time, the title, the headers and per record its
// pairs (a missing trip leaves its columns empty), its other signals under
// "Generales" and its magnitudes; Windows-1252 with CR LF.
TEST_F(ListaFaltas, TextExportWritesPairsAndGeneralSignals) {
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  const auto com = Com({{kDisp50, 1}, {kArr50, 1}, {kEntrada1, 1}, {kArr50, 0}},
                       {{kTipoFalta, Bits(2.9F)}, {kTipoDisparo, 1}, {8, Bits(50.0F)}}, {1, 21});
  std::vector<FALTA_REG> faltas(1);
  ConvierteFaltaCom(ld, &faltas[0], *com);
  const std::string t = TextoExportaFaltas(ld, faltas, 0);
  const std::string arr = DameTextoSenialUniv(ld, kArr50, true);
  const std::string disp = DameTextoSenialUniv(ld, kDisp50, true);
  const std::string e1 = DameTextoSenialUniv(ld, kEntrada1, true);
  EXPECT_NE(t.find("Registros\\Faltas: 1 elementos"), std::string::npos) << t;
  EXPECT_NE(t.find("RegsSals\tInicio Falta\tOrden Disparo\tFin Falta\tTipo de falta\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find(" \t10/03/2024 09:22:00.250\t09:22:00.270\t09:22:00.330\tFase B\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("Unidades\r\nArranque\t\tDisparo\t\t\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find(arr + "\tV\t" + disp + "\tV\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find(arr + "\t \t\t\r\n"), std::string::npos) << "a pickup without its trip\n" << t;
  EXPECT_NE(t.find("Generales\r\n" + e1 + "\tV\t\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("Magnitudes\r\n\tPrefalta\t\tFalta\t\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("\tGenerales\r\n"), std::string::npos) << t;
  EXPECT_EQ(Cuenta(t, "\n"), Cuenta(t, "\r\n"));
  EXPECT_EQ(std::string(CaracterValorSenial(255)), "?");

  // PUQ: four headers.
  LOGICAL_DEVICE* puq = Equipo("PUQ50000");
  ASSERT_NE(puq, nullptr);
  EXPECT_NE(TextoExportaFaltas(puq, faltas, 0).find("RegsSals\tInicio Falta\tOrden Disparo\tFin Falta\r\n"),
            std::string::npos);
}

// Through "Guardar": overwrite then append (two blocks), the count told; the
// rows are not marked saved. A file that cannot be written tells the system
// error and "No se puede exportar a Excel", and no count.
TEST_F(ListaFaltas, SavingAsXlsOverwritesOrAppendsAndReportsFailures) {
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  Anade(ld, {"Fase A", "Fase B"});
  Vista vista;
  CFaltasListCtrl lista(&vista, ld);
  const std::filesystem::path xls = dir() / "faltas.xls";
  for (bool sobreescribir : {true, false}) GuardaXls(lista, xls, sobreescribir);
  const std::string t = Leer(xls);
  EXPECT_EQ(Cuenta(t, "Registros\\Faltas: 2 elementos"), 2);
  EXPECT_EQ(Cuenta(t, "Fase A"), 2);
  EXPECT_EQ(Cuenta(Unidos(TextosCajas()), "Se han exportado 2 faltas"), 2);
  EXPECT_EQ(lista.topLevelItem(0)->text(0), " ");

  host().Clear();
  GuardaXls(lista, dir() / "no_existe" / "faltas.xls", true);
  const std::string cajas = Unidos(TextosCajas());
  EXPECT_NE(cajas.find("No se puede exportar a Excel"), std::string::npos) << cajas;
  EXPECT_EQ(cajas.find("Se han exportado"), std::string::npos) << cajas;
  EXPECT_GE(host().boxes().size(), 2u) << "the system error first";
}

// An overwriting save replaces the file whole, never writing over the old one.
TEST_F(ListaFaltas, AnOverwritingSaveReplacesTheFileWhole) {
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  Anade(ld, {"Fase A"});
  Vista vista;
  CFaltasListCtrl lista(&vista, ld);
  const std::filesystem::path xls = dir() / "faltas.xls";
  prueba::CompruebaSustitucionEntera(xls, [&] { GuardaXls(lista, xls, true); });
}

// ---- the report ---------------------------------------------------------------------------

class InformeFalta : public ListaFaltas {
 protected:
  // The painted texts of the report of this record.
  std::vector<TEXTO_INFORME> Pinta(const CFaltaScrollView& v) {
    QPixmap p(v.TamInforme() + QSize(16, 0));
    QPainter dc(&p);
    std::vector<TEXTO_INFORME> textos;
    v.OnDraw(&dc, &textos);
    return textos;
  }
  static const TEXTO_INFORME* Busca(const std::vector<TEXTO_INFORME>& v, const QString& t) {
    for (const TEXTO_INFORME& x : v) {
      if (x.texto == t) return &x;
    }
    return nullptr;
  }
};

// An empty fault still has its header: at least 3 x Wt + 62 wide and
// 11H + n(H + 8) + 144 high for n rows, magnitudes without a name counted.
TEST_F(InformeFalta, SizeFollowsTheRows) {
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  Vista vista;
  CFaltaScrollView v(&vista, QFont(), ld, false);
  EXPECT_EQ(v.TamInforme(), QSize(0, 0));
  auto vacia = std::make_unique<FALTA_REG>();
  ConvierteFaltaCom(ld, vacia.get(), *Com({}));
  v.PonFalta(vacia.get());
  const int H = v.AltoLinea();
  const int Wt = v.AnchoHora();
  ASSERT_GT(H, 0);
  EXPECT_GE(v.AnchoInforme(), 3 * Wt + 62);
  EXPECT_EQ(v.TamInforme().height(), 11 * H + 144);
  EXPECT_EQ(v.widget()->size(), QSize(v.AnchoInforme() + 16, 11 * H + 144));
  EXPECT_EQ(v.verticalScrollBar()->singleStep(), H + 8);

  // Two pairs, one other signal, three analog magnitudes (one without a
  // name: the fault type's, of class 'Z', kept by hand) and one general
  // magnitude: 7 rows.
  auto f = std::make_unique<FALTA_REG>();
  ConvierteFaltaCom(ld, f.get(), *Com({{kArr50, 1}, {kDisp50, 1}, {kDisp50, 0}, {kEntrada1, 1}}, {{8, Bits(50.0F)}},
                                      {1, 21}));
  REC_MAG* z = BuscaMagnitudPorNumUniv(ld, kTipoFalta);
  ASSERT_NE(z, nullptr);
  z->mod_arg = 'Z';
  f->m_a_d[f->num_m_a_d++] = {kTipoFalta, 0, 0};
  v.PonFalta(f.get());
  EXPECT_EQ(v.TamInforme().height(), 11 * H + 7 * (H + 8) + 144);
  const auto textos = Pinta(v);
  EXPECT_NE(Busca(textos, "Unidades"), nullptr);
  // The nameless magnitude is not painted; the named ones are.
  std::string sin_nombre;
  EXPECT_FALSE(DameTextoMagnitudUniv(ld, &sin_nombre, kTipoFalta, true)) << sin_nombre;
  EXPECT_EQ(Busca(textos, QString::fromStdString(sin_nombre)), nullptr) << sin_nombre;
  for (int32_t num : {1, 21}) {
    std::string nombre;
    ASSERT_TRUE(DameTextoMagnitudUniv(ld, &nombre, num, true));
    EXPECT_NE(Busca(textos, QString::fromStdString(nombre)), nullptr) << nombre;
  }
  v.PonFalta(nullptr);
  EXPECT_EQ(v.Falta(), nullptr);
  EXPECT_EQ(v.widget()->size(), QSize(0, 0));
}

// PUQ devices have no types line: the blocks start 2H + 16 higher up.
TEST_F(InformeFalta, PuqBlocksMoveUp) {
  auto f = std::make_unique<FALTA_REG>();
  int y_unidades[2] = {};
  int i = 0;
  for (const char* perfil : {"LPDF7200", "PUQ50000"}) {
    LOGICAL_DEVICE* ld = Equipo(perfil);
    ASSERT_NE(ld, nullptr);
    ConvierteFaltaCom(ld, f.get(), *Com({}));
    Vista vista;
    CFaltaScrollView v(&vista, QFont(), ld, false);
    v.PonFalta(f.get());
    const auto textos = Pinta(v);
    const TEXTO_INFORME* u = Busca(textos, "Unidades");
    ASSERT_NE(u, nullptr);
    y_unidades[i++] = u->pos.y();
    EXPECT_EQ(Busca(textos, "Tipo de falta") != nullptr, ld->tipo_equipo != TIPO_PUQ);
    if (i == 2) {
      EXPECT_EQ(y_unidades[0] - y_unidades[1], 2 * v.AltoLinea() + 16);
    }
  }
}

// A pair with only its trip paints the trip's name in the trip column and
// nothing in the pickup column; names carry their number in diagnostic mode.
TEST_F(InformeFalta, PairWithOnlyATrip) {
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  auto f = std::make_unique<FALTA_REG>();
  ConvierteFaltaCom(ld, f.get(), *Com({{kDisp50, 1}, {kArr50, 1}, {kDisp50, 1}}));
  ASSERT_EQ(Pares(*f), "(" + std::to_string(kArr50) + "," + std::to_string(kDisp50) + ")(-1," +
                           std::to_string(kDisp50) + ")");
  Vista vista;
  CFaltaScrollView v(&vista, QFont(), ld, false);
  v.PonFalta(f.get());
  const QString disp = QString::fromStdString(DameTextoSenialUniv(ld, kDisp50, true));
  const QString arr = QString::fromStdString(DameTextoSenialUniv(ld, kArr50, true));
  std::vector<int> x_disp, y_disp, y_arr;
  for (const TEXTO_INFORME& t : Pinta(v)) {
    if (t.texto == disp) {
      x_disp.push_back(t.pos.x());
      y_disp.push_back(t.pos.y());
    }
    if (t.texto == arr) y_arr.push_back(t.pos.y());
  }
  ASSERT_EQ(x_disp.size(), 2u);
  EXPECT_EQ(x_disp[0], x_disp[1]) << "both in the trip column";
  ASSERT_EQ(y_arr.size(), 1u);
  EXPECT_EQ(y_arr[0], y_disp[0]);
  EXPECT_EQ(y_disp[1] - y_disp[0], v.AltoLinea() + 8);

  CFaltaScrollView con_numeros(&vista, QFont(), ld, true);
  con_numeros.PonFalta(f.get());
  EXPECT_NE(Busca(Pinta(con_numeros), QString::fromStdString(DameTextoSenialUniv(ld, kDisp50, false))), nullptr);
}

// A signal value other than 0, 1, 255 and -1 is told once, when the fault is
// shown, not at each repaint.
TEST_F(InformeFalta, OddSignalValueIsReportedOnce) {
  LOGICAL_DEVICE* ld = Equipo();
  ASSERT_NE(ld, nullptr);
  auto f = std::make_unique<FALTA_REG>();
  ConvierteFaltaCom(ld, f.get(), *Com({{kArr50, 7}, {kEntrada1, 255}, {kEntrada2, -1}}));
  Vista vista;
  CFaltaScrollView v(&vista, QFont(), ld, false);
  const std::size_t antes = host().boxes().size();
  v.PonFalta(f.get());
  const std::size_t despues = host().boxes().size();
  EXPECT_EQ(despues, antes + 1);
  Pinta(v);
  Pinta(v);
  EXPECT_EQ(host().boxes().size(), despues);
}

// ---- against the relay --------------------------------------------------------------------

class ListaFaltasEnVivo : public prueba::PanelesEnVivo {
 protected:
  // The sample device with its records (LPDF7200.txt) and the session's
  // opening lines.
  void ReleConRegistros() {
    const std::string datos = SETARA_DIR_DATOS;
    std::string sesion = prueba::LeeFichero(datos + "/rele/sesion_LPDF7200.txt");
    const std::string linea_perfil = "perfil ../programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";
    ASSERT_NE(sesion.find(linea_perfil), std::string::npos);
    sesion.erase(sesion.find(linea_perfil), linea_perfil.size());
    // The live device's own records stand aside: LPDF7200.txt brings the
    // sample records of every form, those the profile does not know too.
    const std::string vivos = "incluye ../rele/registros_vivo_LPDF7200.txt";
    ASSERT_NE(sesion.find(vivos), std::string::npos);
    sesion.erase(sesion.find(vivos), vivos.size());
    for (std::size_t p = sesion.find("../"); p != std::string::npos; p = sesion.find("../", p)) {
      sesion.replace(p, 3, datos + "/");
    }
    const std::string path = (dir() / "sesion_registros.txt").string();
    prueba::EscribeFichero(path, "incluye " + datos + "/rele/LPDF7200.txt\n" + sesion + "\n");
    rele_ = std::make_unique<prueba::ReleProceso>(prueba::ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    Orden("equipo 1 " + path);
  }
};

// The faults of the sample device through the list: converted (pairs,
// "Generales", the type of 2.9 taken as 2), a repeat adds nothing, and a
// second pending request finds none.
TEST_F(ListaFaltasEnVivo, RequestFillsTheListOnce) {
  ASSERT_NO_FATAL_FAILURE(ReleConRegistros());
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  EXPECT_STREQ(ld->texto_faltas, "FALTAS") << "the record kind the device is asked for";
  Vista vista;
  CFaltasListCtrl lista(&vista, ld);
  ASSERT_TRUE(lista.PideFaltas(PETICION_REGISTROS{PET_TODOS, {}, {}})) << Cajas();
  ASSERT_EQ(lista.topLevelItemCount(), 2);
  EXPECT_GT(Tramas(), 0u);
  const FALTA_REG& f0 = *(*ld->p_faltas)[0];
  const FALTA_REG& f1 = *(*ld->p_faltas)[1];
  // Record 0: inputs 1 to 7, the pickup without its trip, an unknown signal.
  EXPECT_EQ(Pares(f0), "(" + std::to_string(kArr50) + ",-1)");
  EXPECT_EQ(f0.num_s_gen, 7);
  // Record 1: the trip before its pickup, one pair; type 2.9 -> "Fase B".
  EXPECT_EQ(Pares(f1), "(" + std::to_string(kArr50) + "," + std::to_string(kDisp50) + ")");
  EXPECT_EQ(f1.s_a_d[0].ss_a_d[0].valor_senial, 0);
  EXPECT_EQ(f1.s_a_d[0].ss_a_d[1].valor_senial, 1);
  EXPECT_STREQ(f1.texto_tipo_falta, "Fase B");
  EXPECT_EQ(f1.valor_tipo_falta, 2);
  EXPECT_STREQ(f1.texto_tipo_disparo, "Trifásico");
  EXPECT_EQ(lista.topLevelItem(1)->text(4), "Fase B");
  EXPECT_NE(vista.titulo.find("Registros\\Faltas: 2 elementos"), std::string::npos) << vista.titulo;

  // The same records again: nothing added.
  ASSERT_TRUE(lista.PideFaltas(PETICION_REGISTROS{PET_TODOS, {}, {}})) << Cajas();
  EXPECT_EQ(lista.topLevelItemCount(), 2);
  // Pending: the relay gives each record once, then none.
  host().Clear();
  ASSERT_TRUE(lista.PideFaltas(PETICION_REGISTROS{PET_PENDIENTES, {}, {}})) << Cajas();
  EXPECT_EQ(lista.topLevelItemCount(), 2);
  EXPECT_FALSE(lista.PideFaltas(PETICION_REGISTROS{PET_PENDIENTES, {}, {}}));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "No hay faltas")) << Cajas();
  EXPECT_EQ(lista.topLevelItemCount(), 2);

  // Between dates: only the fault of the 11th.
  lista.BorraFaltas(true);
  ASSERT_EQ(lista.topLevelItemCount(), 0);
  PETICION_REGISTROS entre{PET_ENTRE_FECHAS, Fecha(11, 0), Fecha(11, 0)};
  entre.fecha_inicial.hora = 0;
  entre.fecha_inicial.minuto = 0;
  entre.fecha_final.hora = 23;
  entre.fecha_final.minuto = 59;
  ASSERT_TRUE(lista.PideFaltas(entre)) << Cajas();
  ASSERT_EQ(lista.topLevelItemCount(), 1);
  EXPECT_EQ(lista.topLevelItem(0)->text(1), "11/03/2024 09:22:01.250");

  // "Pedir" asks through the request dialog.
  prueba::AlAbrirModal([](QWidget* w) {
    auto* d = dynamic_cast<CPedirRegsDialog*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Pedir FALTAS");
    d->reject();
  });
  Tramas();
  lista.OnPedir();
  EXPECT_EQ(Tramas(), 0u) << "cancelled: nothing asked";
}

}  // namespace

}  // namespace SETARA_ID_UNICO
