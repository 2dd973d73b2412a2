// The oscillography list: the samples table and the start time of XUM-kind
// records, the bytes of a channel choice, the order, the merge without
// repeats, the save name and the viewer's start, without a window; the list
// itself on an emulated device (columns, files opened, saved, deleted, the
// toggle and the messages of an empty list); and the records of the test
// relay through it (requested, collected, gone from the device).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QStyleOptionViewItem>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Parser.h"
#include "core/TarsyCfg.h"
#include "core/traductor.h"
#include "core/hightime.h"
#include "core/mensajes_ventana.h"
#include "core/usuarios.h"
#include "model/fechas.h"
#include "model/logical_device.h"
#include "model/oscilos.h"
#include "sessions/gestor_interno.h"
#include "widgets/menu_lateral.h"
#include "tests/app/prueba_qt.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/support/lector_comtrade.h"
#include "tests/views/paneles_prueba.h"
#include "views/records/calculos_oscilos.h"
#include "views/records/lista_oscilos.h"
#include "views/records/preguntas_registros.h"
#include "model/tipos.h"
#include "model/sesion_ext.h"
#include "comms/sesiones.h"
#include "profiles/gestor_procome.h"
#include "protocol/Procome30.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

std::string Une(const std::vector<std::string>& v) {
  std::string t;
  for (const std::string& x : v) t += x + "\n";
  return t;
}

const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

FECHA_HORA_REG Fecha(int dia, int hora, int minuto, int segundo, int ms) {
  FECHA_HORA_REG f{};
  f.anio = 2024;
  f.mes = 3;
  f.dia = static_cast<uint8_t>(dia);
  f.hora = static_cast<uint8_t>(hora);
  f.minuto = static_cast<uint8_t>(minuto);
  f.segundo = static_cast<uint8_t>(segundo);
  f.milisegundos = ms;
  return f;
}

INFO_OSC Osc(int dia, int32_t estado, int32_t frecuencia = 0, const char* path = kPathOsciloEnEquipo) {
  INFO_OSC o{};
  o.fecha = Fecha(dia, 10, 0, 0, 0);
  o.fecha_disparo = Fecha(dia, 10, 0, 0, 100);
  o.disparo_valido = 1;
  o.frecuencia_valida = 1;
  o.frecuencia = frecuencia;
  o.estado = estado;
  o.numero = static_cast<int16_t>(dia);
  o.binario = 1;
  o.marcado = 1;
  std::snprintf(o.path, sizeof o.path, "%s", path);
  return o;
}

// ---- without a window ----------------------------------------------------------

class CalculosOscilos : public prueba::PruebaConEntorno {};

TEST_F(CalculosOscilos, SamplesPerRecordByModelAndCount) {
  struct Caso {
    int32_t mod;
    int32_t smod;
    int32_t n;
    int32_t muestras;
    bool reportado;
  };
  const Caso casos[] = {
      {10, 'A', 2, 7244, false}, {12, 'A', 2, 6509, false}, {11, 'B', 16, 1097, false},
      {10, 'C', 2, 4934, false}, {12, 'C', 16, 773, false}, {12, 'c', 2, 4514, false},
      {10, 'D', 3, 3396, false}, {11, 'E', 4, 2708, false}, {3, 'A', 8, 467, false},
      {3, 'C', 2, 1975, false},  {3, 'A', 9, 0, true},      {10, 'A', 1, 0, true},
      {10, 'A', 17, 0, true},    {10, 'F', 2, 0, true},     {-1, -1, 2, 0, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.mod) + " " + static_cast<char>(c.smod) + " " + std::to_string(c.n));
    host().Clear();
    EXPECT_EQ(MuestrasOscXUM(MODELO_OSC{c.mod, c.smod, 0}, c.n), c.muestras);
    EXPECT_EQ(!TextosCajas().empty(), c.reportado);
  }
}

// The device gives the trigger; the start goes back c x 20833.3 / f
// microseconds, c = S - 48 P (96 while P is unknown).
TEST_F(CalculosOscilos, XumStartGoesBackBeforeTheTrigger) {
  struct Caso {
    int32_t muestras, ciclos, frecuencia;
    FECHA_HORA_REG disparo;
    FECHA_HORA_REG inicio;
  };
  const Caso casos[] = {
      // 4514 - 480 = 4034 samples: 1,680,833 us at 50 Hz.
      {4514, 10, 0, Fecha(15, 12, 0, 1, 681), Fecha(15, 12, 0, 0, 0)},
      {4514, 10, 0, Fecha(15, 12, 0, 0, 0), Fecha(15, 11, 59, 58, 319)},
      // 4514 - 4800 <= 0: the start is the trigger.
      {4514, 100, 0, Fecha(15, 12, 0, 0, 0), Fecha(15, 12, 0, 0, 0)},
      // Unknown cycles: 96 samples, 40 ms at 50 Hz, 33.333 ms at 60 Hz.
      {4514, -1, 0, Fecha(15, 12, 0, 0, 0), Fecha(15, 11, 59, 59, 960)},
      {4514, -1, 1, Fecha(15, 12, 0, 0, 40), Fecha(15, 12, 0, 0, 6)},
      // Across midnight and a month.
      {4514, -1, 0, Fecha(1, 0, 0, 0, 0), FECHA_HORA_REG{2024, 2, 29, 23, 59, 59, {}, 960, 0}},
  };
  for (const Caso& c : casos) {
    INFO_OSC o{};
    o.fecha = c.disparo;
    o.frecuencia = c.frecuencia;
    InicioOscXUM(&o, c.muestras, c.ciclos);
    EXPECT_EQ(o.disparo_valido, 1);
    EXPECT_EQ(FormateaFechaHora(o.fecha_disparo, "%d/%m/%Y %H:%M:%S.%s"),
              FormateaFechaHora(c.disparo, "%d/%m/%Y %H:%M:%S.%s"));
    EXPECT_EQ(FormateaFechaHora(o.fecha, "%d/%m/%Y %H:%M:%S.%s"), FormateaFechaHora(c.inicio, "%d/%m/%Y %H:%M:%S.%s"))
        << c.muestras << " " << c.ciclos;
    EXPECT_FALSE(FormatoMalo(o.fecha));
  }
  // A trigger that is no date gives a start marked bad.
  INFO_OSC o{};
  o.fecha = Fecha(31, 10, 0, 0, 0);
  o.fecha.mes = 2;
  InicioOscXUM(&o, 4514, 10);
  EXPECT_TRUE(FormatoMalo(o.fecha));
}

TEST_F(CalculosOscilos, BytesPerSampleCountOnlyTheModelsPositionsAndBars) {
  // Model 12 C: 5 bars, 28 positions, 44 groups.
  const MODELO_OSC m12c{12, 'C', 0};
  EXPECT_EQ(BytesMuestraOsc(SEL_CANALES_OSC{1, 0, 0x8000}, m12c), 2 * 44);
  EXPECT_EQ(BytesMuestraOsc(SEL_CANALES_OSC{1, 0x5, 0x8001}, m12c), 2 * (44 + 2 * 3 + 12));
  // Bits beyond the model's positions and bars do not count.
  EXPECT_EQ(BytesMuestraOsc(SEL_CANALES_OSC{1, 0xF0000000u | 1u, 0x0021}, m12c), 2 * (44 + 3 + 12));
  // feat with bit 0: four words a position.
  const MODELO_OSC m11c3{11, 'C', 3};
  EXPECT_EQ(BytesMuestraOsc(SEL_CANALES_OSC{1, 0x3, 0}, m11c3), 2 * (42 + 2 * 4));
}

TEST_F(CalculosOscilos, OrderByEachKeyWithTiesByStartAscending) {
  std::vector<INFO_OSC> v = {Osc(12, 1, 1, "/b"), Osc(10, 0, 0, "/a"), Osc(11, 1, 1, "/B"), Osc(13, 0, 0, "/a")};
  v[0].fecha_disparo = Fecha(1, 0, 0, 0, 0);
  v[3].fecha_disparo.flags |= FHR_FORMATO_MALO;
  auto orden = [&](int32_t campo, bool asc) {
    std::vector<const INFO_OSC*> p;
    for (const INFO_OSC& o : v) p.push_back(&o);
    std::stable_sort(p.begin(), p.end(),
                     [&](const INFO_OSC* a, const INFO_OSC* b) { return ComparaOscilos(*a, *b, campo, asc) < 0; });
    std::string s;
    for (const INFO_OSC* o : p) s += std::to_string(o->fecha.dia) + " ";
    return s;
  };
  EXPECT_EQ(orden(0, true), "10 13 11 12 ");
  EXPECT_EQ(orden(0, false), "11 12 10 13 ");
  EXPECT_EQ(orden(1, true), "10 11 12 13 ");
  EXPECT_EQ(orden(1, false), "13 12 11 10 ");
  // A badly formatted trigger goes first both ways.
  EXPECT_EQ(orden(2, true), "13 12 10 11 ");
  EXPECT_EQ(orden(2, false), "13 11 10 12 ");
  EXPECT_EQ(orden(3, true), "10 13 11 12 ");
  EXPECT_EQ(orden(3, false), "11 12 10 13 ");
  // Byte order: "/B" before "/a" before "/b"; equal paths stay as they were.
  EXPECT_EQ(orden(4, true), "11 10 13 12 ");
  EXPECT_EQ(orden(4, false), "12 10 13 11 ");
}

// The list sorts on dates worked out once per record: the same order as the
// comparison, ties and all, over starts and triggers that tie, are badly
// formatted or are no date.
TEST_F(CalculosOscilos, ListOrderIsTheComparisonsOrderForEveryKey) {
  std::vector<INFO_OSC> v;
  for (int i = 0; i < 24; ++i) {
    INFO_OSC o = Osc(1 + (i * 7) % 5, i % 3, i % 2, i % 4 == 0 ? "/b" : "/a");
    o.fecha.milisegundos = (i * 13) % 3;
    o.fecha_disparo = Fecha(1 + (i * 5) % 4, 11, 0, 0, i % 2);
    o.numero = static_cast<int16_t>(i);
    if (i % 7 == 3) o.fecha.flags |= FHR_FORMATO_MALO;
    if (i % 9 == 4) o.fecha.dia = 31;  // 31 March is a date; 30 February is not
    if (i % 9 == 4) o.fecha.mes = 2;
    if (i % 8 == 5) o.fecha_disparo.flags |= FHR_FORMATO_MALO;
    if (i % 10 == 6) o.fecha_disparo.hora = 24;
    v.push_back(o);
  }
  std::vector<INFO_OSC*> lista;
  for (INFO_OSC& o : v) lista.push_back(&o);
  for (int32_t campo = 0; campo <= 4; ++campo) {
    for (bool asc : {true, false}) {
      std::vector<INFO_OSC*> esperado = lista;
      std::stable_sort(esperado.begin(), esperado.end(),
                       [&](const INFO_OSC* a, const INFO_OSC* b) { return ComparaOscilos(*a, *b, campo, asc) < 0; });
      auto numeros = [](const std::vector<INFO_OSC*>& l) {
        std::vector<int> n;
        for (const INFO_OSC* o : l) n.push_back(o->numero);
        return n;
      };
      EXPECT_EQ(numeros(OrdenaOscilos(lista, campo, asc)), numeros(esperado)) << "campo " << campo << " asc " << asc;
    }
  }
  // By start ascending: badly formatted first, then no date, then by time.
  const std::vector<INFO_OSC*> orden = OrdenaOscilos(lista, 1, true);
  EXPECT_TRUE(FormatoMalo(orden.front()->fecha));
  EXPECT_EQ(orden[3]->numero, 4);  // the first start that is no date, after the three badly formatted
}

TEST_F(CalculosOscilos, MergeDropsRecordsStartingAtAListedTime) {
  std::vector<INFO_OSC*> lista = {new INFO_OSC(Osc(10, 1)), new INFO_OSC(Osc(11, 0))};
  INFO_OSC mala1 = Osc(20, 0);
  mala1.fecha.flags |= FHR_FORMATO_MALO;
  INFO_OSC mala2 = Osc(21, 0);
  mala2.fecha.flags |= FHR_FORMATO_MALO;
  INFO_OSC mismo = Osc(10, 0);  // to the millisecond
  INFO_OSC otro_ms = Osc(10, 0);
  otro_ms.fecha.milisegundos = 1;
  EXPECT_EQ(AnadeOscilosLista(&lista, {mismo, otro_ms, mala1, mala2}), 2);
  ASSERT_EQ(lista.size(), 4u);
  EXPECT_EQ(lista[0]->marcado, 0);
  EXPECT_EQ(lista[1]->marcado, 0);
  EXPECT_EQ(lista[2]->fecha.milisegundos, 1);
  EXPECT_EQ(lista[2]->marcado, 1);
  EXPECT_EQ(lista[3]->fecha.dia, 20);
  for (INFO_OSC* o : lista) delete o;
}

// Repeats among the records added at once count too; a start that is no date
// repeats any other such start.
TEST_F(CalculosOscilos, MergeFindsRepeatsAmongTheNewRecords) {
  INFO_OSC sin_fecha = Osc(10, 0);
  sin_fecha.fecha.mes = 13;
  std::vector<INFO_OSC*> lista = {new INFO_OSC(sin_fecha)};
  INFO_OSC otra_sin_fecha = Osc(11, 0);
  otra_sin_fecha.fecha.dia = 0;
  INFO_OSC a = Osc(12, 0);
  INFO_OSC a_otra_vez = Osc(12, 1, 1, "/x");
  INFO_OSC b = Osc(13, 0);
  EXPECT_EQ(AnadeOscilosLista(&lista, {otra_sin_fecha, a, b, a_otra_vez, b}), 3);
  ASSERT_EQ(lista.size(), 3u);
  EXPECT_EQ(lista[1]->fecha.dia, 12);
  EXPECT_EQ(lista[1]->estado, 0);
  EXPECT_EQ(lista[2]->fecha.dia, 13);
  for (INFO_OSC* o : lista) delete o;
}

TEST_F(CalculosOscilos, SaveNamesAndTheViewerWithoutArguments) {
  EXPECT_EQ(QuitaExtensionOsc("/d/reg.cfg"), "/d/reg");
  EXPECT_EQ(QuitaExtensionOsc("/d/reg.x.cfg"), "/d/reg.x");
  EXPECT_EQ(QuitaExtensionOsc("/d.e/reg"), "/d.e/reg");
  EXPECT_EQ(QuitaExtensionOsc("reg"), "reg");
  EXPECT_TRUE(EsVisorSinArgumentos("/opt/x/WAVESCOPE.EXE"));
  EXPECT_TRUE(EsVisorSinArgumentos("Wavescope.exe"));
  EXPECT_FALSE(EsVisorSinArgumentos("/opt/Wavescope.exe/visor"));
  EXPECT_FALSE(EsVisorSinArgumentos("/opt/Wavescope"));
}

// The shipped English texts load whole (a stray line stops the reader and
// leaves every text untranslated) and carry the list's texts.
TEST(TextosOscilos, ShippedEnglishFileLoadsWithTheListsTexts) {
  CFlujoTexto f;
  ASSERT_TRUE(f.Abre(std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/idiomas/entorno_ingles.txt"));
  TablaTraducciones tabla(true);
  int linea = 1;
  EXPECT_TRUE(tabla.LeeFicheroEntorno(f, linea)) << "line " << linea;
  EXPECT_STREQ(tabla.Busca("Frec.", TRD_ENTORNO), "Freq.");
  EXPECT_STREQ(tabla.Busca("Oscilo enviado corréctamente", TRD_ENTORNO), "Record sent successfully");
  EXPECT_STREQ(tabla.Busca("Hay %d oscilos repetidos o erróneos que no se han añadido a la lista", TRD_ENTORNO),
               "%d repeated or wrong records were not added to the list");
}

// The record settings' unit (the profiles write "ciclos") reads in English.
TEST(TextosOscilos, TheCyclesUnitOfTheRecordSettingsReadsInEnglish) {
  CFlujoTexto f;
  ASSERT_TRUE(f.Abre(std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/idiomas/datos_ingles.txt"));
  TablaTraducciones tabla(true);
  int linea = 1;
  EXPECT_TRUE(tabla.LeeFicheroDatos(f, linea)) << "line " << linea;
  EXPECT_STREQ(tabla.Busca("ciclos", TRD_DATOS), "cycles");
}

// ---- the list on an emulated device ----------------------------------------------

// The right-hand view's stand-in that also keeps the titles' texts.
class Vista : public prueba::VistaPrueba {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam l) override {
    if (id == WM_TITULO_VISTA && w != 0) titulo = reinterpret_cast<const char*>(w);
    return VistaPrueba::HandleMessage(id, w, l);
  }
  std::string titulo;
};

// A COMTRADE 1999 ".cfg" with its start second s; BINARY unless said.
std::string Cfg(int s, const char* tipo = "BINARY", const char* frecuencia = "50") {
  char fechas[128];
  std::snprintf(fechas, sizeof fechas, "15/03/2024,10:20:%02d.000000\r\n15/03/2024,10:20:%02d.100000\r\n", s, s);
  return std::string("Subestacion,AB,1999\r\n2,1A,1D\r\n1,IA,,,A,1.0,0.0,0,-32767,32767,1,1,P\r\n1,Disparo,,,0\r\n") +
         frecuencia + "\r\n1\r\n1000,600\r\n" + fechas + tipo + "\r\n1\r\n";
}

class ListaOscilos : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    InicGestorInterno();
    sesion_ = std::make_unique<prueba::SesionEmulada>(
        std::vector<prueba::EquipoEmulado>{{1, kPerfiles + "LPDF7200.prp", ""}});
    ASSERT_TRUE(sesion_->Construye());
    ld_ = sesion_->ld();
    ASSERT_NE(ld_, nullptr);
    if (ld_->p_oscilos == nullptr) ld_->p_oscilos = new std::vector<INFO_OSC*>();
    host().Clear();  // what building the model reported is not the list's
  }
  void TearDown() override {
    if (ld_ != nullptr && ld_->p_oscilos != nullptr) {
      for (INFO_OSC* o : *ld_->p_oscilos) delete o;
      ld_->p_oscilos->clear();
    }
    sesion_.reset();
    PruebaQt::TearDown();
  }
  // The three files of a record in the test folder.
  std::string Registro(const std::string& base, int segundo, const char* tipo = "BINARY") {
    const std::string path = (dir() / base).string();
    prueba::EscribeFichero(path + ".cfg", Cfg(segundo, tipo));
    prueba::EscribeFichero(path + ".dat", std::string(12, '\x01'));
    prueba::EscribeFichero(path + ".hdr", "cabecera");
    return path;
  }
  void Anade(const INFO_OSC& o) { ld_->p_oscilos->push_back(new INFO_OSC(o)); }
  static std::vector<std::string> Columna(const QTreeWidget& l, int c) {
    std::vector<std::string> v;
    for (int i = 0; i < l.topLevelItemCount(); ++i) v.push_back(l.topLevelItem(i)->text(c).toStdString());
    return v;
  }
  static std::vector<int> Seleccion(const QTreeWidget& l) {
    std::vector<int> v;
    for (int i = 0; i < l.topLevelItemCount(); ++i) {
      if (l.topLevelItem(i)->isSelected()) v.push_back(i);
    }
    return v;
  }
  static void Elige(COscilosListCtrl* l, int fila) {
    l->clearSelection();
    l->topLevelItem(fila)->setSelected(true);
    l->setCurrentItem(l->topLevelItem(fila), 0, QItemSelectionModel::NoUpdate);
  }

  std::unique_ptr<prueba::SesionEmulada> sesion_;
  LOGICAL_DEVICE* ld_ = nullptr;
};

TEST_F(ListaOscilos, ColumnsShowEachStateTitleAndTips) {
  Anade(Osc(10, OSC_EN_EQUIPO));
  Anade(Osc(11, OSC_COMPLETO, 1, "/d/osc000000"));
  INFO_OSC abierto = Osc(12, OSC_GUARDADO, 0, "/d/abierto");
  abierto.disparo_valido = 0;
  abierto.frecuencia_valida = 0;
  abierto.numero = 7;
  Anade(abierto);
  ld_->campo_orden_oscilos = 1;
  ld_->orden_ascendente_oscilos = true;
  Vista vista;
  COscilosListCtrl lista(&vista, ld_);
  EXPECT_EQ(COscilosListCtrl::Activa(), &lista);
  EXPECT_EQ(lista.columnCount(), 5);
  const char* cabeceras[] = {"RegsCompsSals", "Inicio", "Disparo", "Frec.", "Fichero Comtrade"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(lista.headerItem()->text(c).toStdString(), cabeceras[c]);
  EXPECT_EQ(Columna(lista, 0), (std::vector<std::string>{" ", "RegsComp", "RegsSal"}));
  EXPECT_EQ(Columna(lista, 1), (std::vector<std::string>{"10/03/2024 10:00:00.000", "11/03/2024 10:00:00.000",
                                                         "12/03/2024 10:00:00.000"}));
  EXPECT_EQ(Columna(lista, 2), (std::vector<std::string>{"10:00:00.100", "10:00:00.100", "**********"}));
  EXPECT_EQ(Columna(lista, 3), (std::vector<std::string>{"50 Hz", "60 Hz", "******"}));
  EXPECT_EQ(Columna(lista, 4), (std::vector<std::string>{"********", "/d/osc000000", "/d/abierto"}));
  // Every cell whole, the unknown frequency's marks too.
  QStyleOptionViewItem opcion;
  opcion.initFrom(&lista);
  for (int f = 0; f < lista.topLevelItemCount(); ++f) {
    for (int c = 0; c < lista.columnCount(); ++c) {
      const QModelIndex i = lista.model()->index(f, c);
      EXPECT_GE(lista.columnWidth(c), lista.itemDelegateForIndex(i)->sizeHint(opcion, i).width())
          << f << "," << c << ": " << i.data().toString().toStdString();
    }
  }
  EXPECT_NE(vista.titulo.find("Oscilos: 3 elementos"), std::string::npos) << vista.titulo;
  const auto* o = static_cast<const INFO_OSC*>(lista.RegistroFila(2));
  EXPECT_EQ(lista.TextoTip(*o, 3).toStdString(), "FAN=7");
  EXPECT_EQ(lista.TextoTip(*o, 1).toStdString(), "12/03/2024 10:00:00.000");
  EXPECT_TRUE(lista.TextoTip(*o, 0).isEmpty());
  // All marked: every row selected.
  EXPECT_EQ(Seleccion(lista), (std::vector<int>{0, 1, 2}));

  // Column 3 descending: codes high first, equal codes by start ascending.
  lista.OnColumnClick(3);
  lista.OnColumnClick(3);
  EXPECT_EQ(ld_->campo_orden_oscilos, 3);
  EXPECT_FALSE(ld_->orden_ascendente_oscilos);
  EXPECT_EQ(Columna(lista, 1).front(), "11/03/2024 10:00:00.000");
  EXPECT_EQ(Columna(lista, 1)[1], "10/03/2024 10:00:00.000");
  EXPECT_EQ(Seleccion(lista).size(), 3u) << "the selection survives the re-sort";
}

// The context menu: collect or view by the focused record's state, the one
// enabled in bold; no send in an emulation.
TEST_F(ListaOscilos, MenuFollowsTheFocusedRecord) {
  Anade(Osc(10, OSC_EN_EQUIPO));
  Anade(Osc(11, OSC_COMPLETO, 0, "/d/osc000000"));
  ld_->envia_oscilos = true;
  Vista vista;
  COscilosListCtrl lista(&vista, ld_);
  auto habilitada = [](CSideBarMenu* m, int id) {
    for (QAction* a : m->actions()) {
      if (!a->isSeparator() && a->data().toInt() == id) return a->isEnabled() ? 1 : 0;
    }
    return -1;
  };
  std::vector<int> ids;
  for (QAction* a : lista.ConstruyeMenu()->actions()) ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
  EXPECT_EQ(ids, (std::vector<int>{600, 0, 604, 0, 253, 606, 252, 0, 260, 261, 501}));
  Elige(&lista, 0);
  CSideBarMenu* m = lista.ConstruyeMenu();
  EXPECT_EQ(habilitada(m, 253), 1);
  EXPECT_EQ(habilitada(m, 606), 0);
  EXPECT_EQ(m->BoldItem(), 253);
  EXPECT_EQ(habilitada(m, 252), 0);
  EXPECT_EQ(habilitada(m, 261), 1);
  Elige(&lista, 1);
  m = lista.ConstruyeMenu();
  EXPECT_EQ(habilitada(m, 253), 0);
  EXPECT_EQ(habilitada(m, 606), 1);
  EXPECT_EQ(m->BoldItem(), 606);
}

TEST_F(ListaOscilos, EmptyListMessagesAndTheTimeToggle) {
  Vista vista;
  {
    COscilosListCtrl lista(&vista, ld_);
    lista.OnSeleccionarTodo();
    lista.OnCmdColumnaHora();
    lista.OnBorrar(1);
    EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"No hay oscilos que seleccionar.", "No se han seleccionado oscilos.",
                                                       "No se han seleccionado oscilos."}));
  }
  host().Clear();
  Anade(Osc(10, OSC_EN_EQUIPO));
  INFO_OSC segundo = Osc(11, OSC_EN_EQUIPO);
  segundo.fecha.milisegundos = 250;
  Anade(segundo);
  COscilosListCtrl lista(&vista, ld_);
  Elige(&lista, 0);
  lista.OnCmdColumnaHora();
  EXPECT_TRUE(ld_->con_intervalo_oscilos);
  EXPECT_EQ(lista.headerItem()->text(1).toStdString(), "Intervalo");
  EXPECT_EQ(lista.topLevelItem(1)->text(1).toStdString(), FormateaFechaRegistro(segundo.fecha, Osc(10, 0).fecha, false));
  lista.OnCmdColumnaHora();
  EXPECT_FALSE(ld_->con_intervalo_oscilos);
  EXPECT_EQ(lista.headerItem()->text(1).toStdString(), "Inicio");
  // A focused record whose start is no date does not start interval mode.
  (*ld_->p_oscilos)[0]->fecha.flags |= FHR_FORMATO_MALO;
  lista.Rellena();
  Elige(&lista, 0);
  lista.OnCmdColumnaHora();
  EXPECT_FALSE(ld_->con_intervalo_oscilos);
  EXPECT_TRUE(TextosCajas().empty());
}

// Three ".cfg" files add three rows, the last alone selected; the same again
// are repeats; a file that is no ".cfg" is told.
TEST_F(ListaOscilos, OpeningCfgFilesAddsRowsOnce) {
  Registro("r1", 1);
  Registro("r2", 2);
  Registro("r3", 3);
  prueba::EscribeFichero(dir() / "malo.cfg", "sin comas\r\n");
  Vista vista;
  COscilosListCtrl lista(&vista, ld_);
  const std::string carpeta = dir().string();
  host().QueueOpenFilesAnswer({{carpeta, "r1.cfg"}, {carpeta, "r2.cfg"}, {carpeta, "r3.cfg"}});
  lista.OnAbrir();
  ASSERT_EQ(lista.topLevelItemCount(), 3);
  EXPECT_EQ(Seleccion(lista), (std::vector<int>{2}));
  EXPECT_EQ(Columna(lista, 0), (std::vector<std::string>{"RegsSal", "RegsSal", "RegsSal"}));
  EXPECT_EQ(Columna(lista, 2)[0], "10:20:01.100");
  EXPECT_EQ(Columna(lista, 3)[0], "50 Hz");
  EXPECT_EQ(Columna(lista, 4)[2], (dir() / "r3").string());
  EXPECT_TRUE(fs::equivalent(cfg().GetPathOsc(), dir())) << cfg().GetPathOsc();
  EXPECT_EQ(host().open_files_requests().back().filter, "(*.cfg)|*.cfg||");
  EXPECT_TRUE(TextosCajas().empty());

  host().QueueOpenFilesAnswer({{carpeta, "r1.cfg"}, {carpeta, "malo.cfg"}, {carpeta, "r2.cfg"}});
  lista.OnAbrir();
  EXPECT_EQ(lista.topLevelItemCount(), 3);
  const std::vector<std::string> cajas = TextosCajas();
  ASSERT_GE(cajas.size(), 2u);
  EXPECT_TRUE(prueba::AlgunaContiene(cajas, "El fichero " + (dir() / "malo.cfg").string() + " no es un CFG correcto"));
  EXPECT_EQ(cajas.back(), "Hay 2 oscilos repetidos o erróneos que no se han añadido a la lista");
}

TEST_F(ListaOscilos, SavingCopiesAndOnlyThenMovesTheRecord) {
  const std::string viejo = Registro("viejo", 1);
  Anade(Osc(10, OSC_EN_EQUIPO));
  Anade(Osc(11, OSC_COMPLETO, 0, viejo.c_str()));
  Vista vista;
  COscilosListCtrl lista(&vista, ld_);
  // No complete record selected.
  Elige(&lista, 0);
  lista.OnGuardar();
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Seleccione un único oscilo Completo"});
  host().Clear();

  // Onto itself: told, nothing copied, saved.
  Elige(&lista, 1);
  host().QueueSaveFileAnswer(viejo + ".cfg");
  lista.OnGuardar();
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Los ficheros origen y destino son el mismo.")) << Une(TextosCajas());
  const INFO_OSC* o = (*ld_->p_oscilos)[1];
  EXPECT_EQ(o->estado, OSC_GUARDADO);
  EXPECT_EQ(std::string(o->path), viejo);
  EXPECT_TRUE(fs::exists(viejo + ".cfg"));
  host().Clear();

  // The source's ".dat" missing: the copy fails, the record keeps its files
  // and its name.
  fs::rename(viejo + ".dat", viejo + ".tmp");
  host().QueueSaveFileAnswer((dir() / "nuevo.cfg").string());
  lista.OnGuardar();
  EXPECT_EQ(std::string(o->path), viejo);
  EXPECT_TRUE(fs::exists(viejo + ".cfg"));
  fs::rename(viejo + ".tmp", viejo + ".dat");
  host().Clear();

  // A new name: the files move, the old ones go.
  const std::string nuevo = (dir() / "sub.dir" / "nuevo").string();
  fs::create_directories(dir() / "sub.dir");
  host().QueueSaveFileAnswer(nuevo + ".cfg");
  lista.OnGuardar();
  EXPECT_EQ(std::string(o->path), nuevo);
  for (const char* ext : {".cfg", ".dat", ".hdr"}) {
    EXPECT_TRUE(fs::exists(nuevo + ext)) << ext;
    EXPECT_FALSE(fs::exists(viejo + ext)) << ext;
  }
  EXPECT_EQ(lista.topLevelItem(1)->text(4).toStdString(), nuevo);
  EXPECT_EQ(host().save_file_requests().back().filter, "(*.cfg)|*.cfg||");
}

// Saving over a record one of whose files its owner may not write: that
// file stays as it was, the only box says it may be read only, and the
// record keeps its files, its name and its state.
TEST_F(ListaOscilos, SavingOverAFileItsOwnerMayNotWriteSaysItIsReadOnly) {
  const std::string viejo = Registro("viejo", 1);
  Anade(Osc(11, OSC_COMPLETO, 0, viejo.c_str()));
  Vista vista;
  COscilosListCtrl lista(&vista, ld_);
  Elige(&lista, 0);
  for (const char* extension : {".hdr", ".cfg", ".dat"}) {
    SCOPED_TRACE(extension);
    const std::string otro = Registro(std::string("otro") + (extension + 1), 2);
    const std::string protegido = otro + extension;
    const std::string antes = prueba::LeeFichero(protegido);
    ASSERT_EQ(::chmod(protegido.c_str(), 0444), 0);
    host().Clear();
    host().QueueSaveFileAnswer(otro + ".cfg");
    lista.OnGuardar();
    EXPECT_EQ(TextosCajas(),
              std::vector<std::string>{"No se puede escribir en el fichero " + protegido + "\n\t¿Es de solo lectura?"});
    EXPECT_EQ(prueba::LeeFichero(protegido), antes);
    EXPECT_EQ(prueba::LeeAtributos(protegido).modo, 0444u);
    const INFO_OSC* o = (*ld_->p_oscilos)[0];
    EXPECT_EQ(std::string(o->path), viejo);
    EXPECT_EQ(o->estado, OSC_COMPLETO);
    for (const char* ext : {".cfg", ".dat", ".hdr"}) EXPECT_TRUE(fs::exists(viejo + ext)) << ext;
  }
}

TEST_F(ListaOscilos, SavingOnAKveDeviceRefusesAnExistingName) {
  ld_->tipo_equipo = TIPO_KVE;
  const std::string viejo = Registro("viejo", 1);
  const std::string ocupado = Registro("ocupado", 2);
  fs::remove(ocupado + ".cfg");
  fs::remove(ocupado + ".dat");
  Anade(Osc(11, OSC_COMPLETO, 0, viejo.c_str()));
  Vista vista;
  COscilosListCtrl lista(&vista, ld_);
  Elige(&lista, 0);
  host().QueueSaveFileAnswer(ocupado + ".cfg");
  lista.OnGuardar();
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Existe(n) otro(s) fichero(s) con ese nombre"});
  EXPECT_EQ(std::string((*ld_->p_oscilos)[0]->path), viejo);
  EXPECT_EQ((*ld_->p_oscilos)[0]->estado, OSC_COMPLETO);
}

TEST_F(ListaOscilos, DeletingRemovesFilesAndARemoteDeleteKeepsCollectedRecords) {
  const std::string a = Registro("a", 1);
  const std::string b = Registro("b", 2);
  Anade(Osc(10, OSC_EN_EQUIPO));
  Anade(Osc(11, OSC_COMPLETO, 0, a.c_str()));
  Anade(Osc(12, OSC_EN_EQUIPO));
  Anade(Osc(13, OSC_GUARDADO, 0, b.c_str()));
  Vista vista;
  COscilosListCtrl lista(&vista, ld_);
  // After a remote delete of all: the device's records go, the files stay.
  lista.BorraOscilos(true, true);
  ASSERT_EQ(lista.topLevelItemCount(), 2);
  EXPECT_EQ(Columna(lista, 0), (std::vector<std::string>{"RegsComp", "RegsSal"}));
  EXPECT_TRUE(fs::exists(a + ".cfg"));
  // A local delete of the selected row deletes its files; the last row is
  // selected after.
  Elige(&lista, 1);
  lista.OnBorrar(1);
  ASSERT_EQ(lista.topLevelItemCount(), 1);
  for (const char* ext : {".cfg", ".dat", ".hdr"}) EXPECT_FALSE(fs::exists(b + ext)) << ext;
  EXPECT_TRUE(fs::exists(a + ".cfg"));
  EXPECT_EQ(Seleccion(lista), std::vector<int>{0});
  // The scope dialog's answer from the right-hand view: all.
  PREGUNTAS_REGISTROS preguntas = PreguntasRegistros();
  const PREGUNTAS_REGISTROS antes = preguntas;
  preguntas.SeleccionRegistros = [](QWidget*, const char* titulo, int32_t* estado) {
    EXPECT_STREQ(titulo, "Borrar Resúmenes/Oscilos");
    *estado = REG_TODOS;
    return IDOK;
  };
  FijaPreguntasRegistros(preguntas);
  lista.clearSelection();
  lista.OnBorrar();
  FijaPreguntasRegistros(antes);
  EXPECT_EQ(lista.topLevelItemCount(), 0);
  EXPECT_FALSE(fs::exists(a + ".cfg"));
}

// The viewer gets the record's base path as its argument, started apart;
// one that cannot start is told.
TEST_F(ListaOscilos, ViewerStartsWithItsArguments) {
  const std::string base = Registro("visto", 1);
  const fs::path salida = dir() / "argumentos.txt";
  const fs::path visor = dir() / "visor.sh";
  prueba::EscribeFichero(visor, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + salida.string() + ".tmp'\nmv '" +
                                    salida.string() + ".tmp' '" + salida.string() + "'\n");
  fs::permissions(visor, fs::perms::owner_all);
  ASSERT_EQ(cfg().SetVisorOscilos(visor.string().c_str()), 0);
  ASSERT_EQ(cfg().SetArgumentosVisor("-r $(ComtradeCfg)"), 0);
  Anade(Osc(11, OSC_COMPLETO, 0, base.c_str()));
  Vista vista;
  COscilosListCtrl lista(&vista, ld_);
  Elige(&lista, 0);
  lista.OnComandoMenu(606);
  for (int i = 0; i < 500 && !fs::exists(salida); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(prueba::LeeFichero(salida.string()), "-r\n" + base + ".cfg\n");
  EXPECT_TRUE(TextosCajas().empty());

  ASSERT_EQ(cfg().SetVisorOscilos((dir() / "no_existe").string().c_str()), 0);
  lista.PideYVisualiza(0);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "No se ejecuta el Visualizador")) << Une(TextosCajas());
  EXPECT_EQ(LanzaVisor("", {}), ENOENT);
}

// ---- against the relay --------------------------------------------------------------

class ListaOscilosEnVivo : public prueba::PanelesEnVivo {
 protected:
  // The sample device with its records and these lines more.
  void ReleConLineas(const std::string& lineas) {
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
    const std::string path = (dir() / "sesion_oscilos.txt").string();
    prueba::EscribeFichero(path, "incluye " + datos + "/rele/LPDF7200.txt\n" + sesion + "\n" + lineas);
    rele_ = std::make_unique<prueba::ReleProceso>(prueba::ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    Orden("equipo 1 " + path);
  }
};

// Two records of the device start at the same time: one is listed. The one
// the device keeps the parts of is collected and written; its files read as
// COMTRADE. The other is gone from the device: told, its row stays.
TEST_F(ListaOscilosEnVivo, RequestCollectAndARecordGoneFromTheDevice) {
  const std::string ceros = prueba::Hex(std::vector<uint8_t>(13, 0));
  const std::string entrada1 = "07 01 80 48 77 14 0a 21 03 18 " + ceros;
  const std::string repetida = "08 01 80 48 77 14 0a 21 03 18 " + ceros;
  const std::string entrada2 = "09 00 00 50 77 14 0a 01 03 18 " + ceros;
  // Two samples of 12 octets: number, time, one analog, one digital word.
  std::string cfg = Cfg(5);
  cfg.replace(cfg.find("1000,600"), 8, "1000,2");
  std::string dat(24, '\0');
  dat[0] = 1;
  dat[12] = 2;
  const std::string hdr = "Cabecera";
  auto hex = [](const std::string& s) { return prueba::Hex(std::vector<uint8_t>(s.begin(), s.end())); };
  ASSERT_NO_FATAL_FAILURE(ReleConLineas("lista_oscilos 123 03 " + entrada1 + " " + repetida + " " + entrada2 +
                                        "\noscilo_parte 9 cfg " + hex(cfg) + "\noscilo_parte 9 dat " + hex(dat) +
                                        "\noscilo_parte 9 hdr " + hex(hdr) + "\n"));
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  // The sample profile's oscillography text is a title, not the device's
  // record kind: the kind it collects by descriptor stands in.
  std::snprintf(ld->texto_oscilos, sizeof ld->texto_oscilos, "%s", "OSC_DESCRIPTOR");
  Vista vista;
  COscilosListCtrl lista(&vista, ld);
  lista.OnPedir();
  ASSERT_EQ(lista.topLevelItemCount(), 2) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  int fila9 = -1;
  int fila107 = -1;
  for (int i = 0; i < 2; ++i) {
    const auto* o = static_cast<const INFO_OSC*>(lista.RegistroFila(i));
    if (o->numero == 9) fila9 = i;
    if (o->numero == 0x107) fila107 = i;
  }
  ASSERT_GE(fila9, 0);
  ASSERT_GE(fila107, 0);

  lista.PideYVisualiza(fila9);
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  const INFO_OSC* o9 = nullptr;
  for (const INFO_OSC* o : *ld->p_oscilos) {
    if (o->numero == 9) o9 = o;
  }
  ASSERT_NE(o9, nullptr);
  EXPECT_EQ(o9->estado, OSC_COMPLETO);
  int fila = -1;
  for (int i = 0; i < lista.topLevelItemCount(); ++i) {
    if (lista.RegistroFila(i) == o9) fila = i;
  }
  ASSERT_GE(fila, 0);
  EXPECT_EQ(lista.topLevelItem(fila)->text(0).toStdString(), "RegsComp");
  const std::string base = o9->path;
  EXPECT_TRUE(fs::equivalent(fs::path(base).parent_path(), cfg_->cfg().GetPathOscilos())) << base;
  std::string error;
  const auto leido = prueba::comtrade::Lee(prueba::LeeFichero(base + ".cfg"), prueba::LeeFichero(base + ".dat"), &error);
  EXPECT_TRUE(leido.has_value()) << error;
  EXPECT_EQ(prueba::LeeFichero(base + ".hdr"), hdr);

  // Record 0x107: the device has it no more.
  host().Clear();
  for (int i = 0; i < lista.topLevelItemCount(); ++i) {
    if (static_cast<const INFO_OSC*>(lista.RegistroFila(i))->numero == 0x107) fila107 = i;
  }
  lista.PideYVisualiza(fila107);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "El oscilo ya no está en el equipo")) << Cajas();
  EXPECT_EQ(lista.topLevelItemCount(), 2);
  EXPECT_EQ(static_cast<const INFO_OSC*>(lista.RegistroFila(fila107))->estado, OSC_EN_EQUIPO);
  EXPECT_EQ(ld->status_comms, COMMS_BIEN);

  // Asking again adds nothing new.
  host().Clear();
  lista.OnPedir();
  EXPECT_EQ(lista.topLevelItemCount(), 2);

  // Sending needs the modification level, a remote delete the total one.
  host().Clear();
  lista.selectAll();
  lista.OnEnviar();
  lista.PeticionRemota(true, 0);
  EXPECT_EQ(TextosCajas().size(), 2u) << Cajas();
  EXPECT_EQ(lista.topLevelItemCount(), 2);
  // Deleted in the device: the record held there goes, the collected one
  // stays with its files.
  FijaUsuarioActual(USUARIO{"Total", {}, NIVEL_TOTAL});
  host().Clear();
  Tramas();
  lista.PeticionRemota(true, 0);
  EXPECT_GT(Tramas(), 0u);
  ASSERT_EQ(lista.topLevelItemCount(), 1) << Cajas();
  EXPECT_EQ(lista.topLevelItem(0)->text(0).toStdString(), "RegsComp");
  EXPECT_TRUE(fs::exists(base + ".cfg"));
  lista.BorraOscilos(true, false);
  EXPECT_FALSE(fs::exists(base + ".cfg"));
}

// A silent device: the collection fails, the device is marked failed, the
// record stays held by the device; a device reporting no record is told.
TEST_F(ListaOscilosEnVivo, FailedCollectionAndNoRecords) {
  const std::string entrada = "09 00 00 50 77 14 0a 01 03 18 " + prueba::Hex(std::vector<uint8_t>(13, 0));
  ASSERT_NO_FATAL_FAILURE(ReleConLineas("lista_oscilos 123 01 " + entrada + "\n"));
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  std::snprintf(ld->texto_oscilos, sizeof ld->texto_oscilos, "%s", "OSC_DESCRIPTOR");
  Vista vista;
  COscilosListCtrl lista(&vista, ld);
  lista.OnPedir();
  ASSERT_EQ(lista.topLevelItemCount(), 1) << Cajas();
  ld->p_ses->p_ses_int->datos_com.t_mensaje_red = 50;
  Orden("silencio 100000");
  host().Clear();
  lista.PideYVisualiza(0);
  EXPECT_EQ(TextosCajas().back(), "Petición de oscilo fallida") << Cajas();
  EXPECT_EQ(ld->status_comms, COMMS_MAL);
  EXPECT_EQ(static_cast<const INFO_OSC*>(lista.RegistroFila(0))->estado, OSC_EN_EQUIPO);
  EXPECT_EQ(lista.topLevelItem(0)->text(0).toStdString(), " ");
  lista.BorraOscilos(true, false);
}

TEST_F(ListaOscilosEnVivo, DeviceWithoutRecordsIsTold) {
  ASSERT_NO_FATAL_FAILURE(ReleConLineas("lista_oscilos 123 00\n"));
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  std::snprintf(ld->texto_oscilos, sizeof ld->texto_oscilos, "%s", "OSC_DESCRIPTOR");
  Vista vista;
  COscilosListCtrl lista(&vista, ld);
  lista.OnPedir();
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"El relé no envía nuevos oscilos."});
  EXPECT_EQ(lista.topLevelItemCount(), 0);
  // Without the consultation level nothing is asked.
  FijaUsuarioActual(USUARIO{"Nadie", {}, 0});
  host().Clear();
  Tramas();
  lista.OnPedir();
  EXPECT_EQ(Tramas(), 0u);
  EXPECT_EQ(TextosCajas().size(), 1u);
}

// An XUM-kind device: its entry's model code carries the key (12 C), so the
// device's count of records gives the samples; the cycles too. A first read
// the device refuses asks to retry; a cancel leaves both 0.
TEST_F(ListaOscilosEnVivo, XumSettingsGiveTheSamplesAndTheStart) {
  const std::string datos = SETARA_DIR_DATOS;
  TablaPerfiles().Anade("RQMA4000********", (kPerfiles + "RQMA4000.prp").c_str(), "RQMA4000", 200, 0, 0);
  TablaConfiguraciones().Anade("CFG_RQMA4000_3.12_65000", (datos + "/configs/CFG_RQMA4000.cfp").c_str(),
                               "CFG_RQMA4000_3.12_65000", 0, 0, 0);
  rele_ = std::make_unique<prueba::ReleProceso>(prueba::ReleProceso::Linea::TcpPrefijo, "1");
  ASSERT_TRUE(rele_->Listo());
  Orden("equipo 1 " + datos + "/rele/sesion_RQMA4000.txt");
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  ASSERT_EQ(ld->tipo_equipo, TIPO_XUM);
  PAR_EQ* eq = DameEquipoSesionLD(ld);
  ASSERT_NE(eq, nullptr);
  // The device's own code hides the key: no samples, reported.
  Vista vista;
  {
    COscilosListCtrl lista(&vista, ld);
    EXPECT_EQ(lista.Muestras(), 0);
    EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Aserci")) << Cajas();
  }
  host().Clear();
  std::snprintf(eq->identificador, sizeof eq->identificador, "%s", "RQC45678901C2345");

  struct Caso {
    int32_t n;
    int32_t ciclos;
    int32_t muestras;
  };
  for (const Caso& c : {Caso{16, 10, 773}, Caso{2, 10, 4514}, Caso{2, 100, 4514}}) {
    SESION_INT* ses = ld->p_ses->p_ses_int;
    char acro_n[] = "IAJSOSCNUM";
    char acro_c[] = "IAJSOSCCICPF";
    char* nombres[] = {acro_n, acro_c};
    uint8_t v_n[4] = {static_cast<uint8_t>(c.n), 0, 0, 0};
    uint8_t v_c[4] = {static_cast<uint8_t>(c.ciclos), 0, 0, 0};
    uint8_t* valores[] = {v_n, v_c};
    const int32_t tams[] = {4, 4};
    uint8_t recibidos[2] = {};
    ASSERT_TRUE(EnviaAjustesP30(ses, ses->p_equipos->front(), 2, nombres, valores, tams, recibidos, nullptr))
        << Cajas();
    COscilosListCtrl lista(&vista, ld);
    EXPECT_EQ(lista.Muestras(), c.muestras) << c.n;
    EXPECT_EQ(lista.Ciclos(), c.ciclos) << c.n;
    EXPECT_EQ(lista.Modelo().mod, 12);
    EXPECT_EQ(lista.Modelo().smod, 'C');
    EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  }

  // The device refuses the first read: retry, then both are read.
  Orden("rechaza 1 67 0 1");
  host().QueueAnswer(IDRETRY);
  {
    COscilosListCtrl lista(&vista, ld);
    EXPECT_EQ(lista.Muestras(), 4514);
    EXPECT_EQ(lista.Ciclos(), 100);
    ASSERT_EQ(TextosCajas(), std::vector<std::string>{"Ponga display en pantalla de reposo"});
    const platform::MessageBoxRequest caja = host().boxes().back();
    EXPECT_EQ(caja.caption, "Warning");
    EXPECT_EQ(caja.style & 0xF, MB_RETRYCANCEL);
  }
  // Refused twice, cancelled at the first box: 0 and 0.
  host().Clear();
  Orden("rechaza 1 67 0 2");
  host().QueueAnswer(IDCANCEL);
  COscilosListCtrl lista(&vista, ld);
  EXPECT_EQ(lista.Muestras(), 0);
  EXPECT_EQ(lista.Ciclos(), 0);
  EXPECT_EQ(TextosCajas().size(), 1u) << Cajas();

}

}  // namespace

}  // namespace SETARA_ID_UNICO
