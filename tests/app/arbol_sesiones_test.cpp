// The session tree: the nodes a session gets, in order, with their images
// and padlocks, on hand-made devices and on sessions opened as the program
// opens them (an LPDF7200 emulation, a simulation, installations aimed at
// the test relay over TCP, TLS and a pseudo-terminal); what a selection
// tells the right-hand view; the device image after the relay falls silent;
// Delete and Insert; and the right-hand column following the sessions.

#include "app/arbol_sesiones.h"

#include <QApplication>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "widgets/controles.h"
#include "app/host_qt.h"
#include "comms/Proco30s.h"
#include "comms/ajustes_tls.h"
#include "comms/reloj_comms.h"
#include "comms/sesiones.h"
#include "core/globales.h"
#include "core/usuarios.h"
#include "model/datos_tabulados.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/registros.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "platform/serial_devices.h"
#include "sessions/abre_sesion.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "sessions/peticiones_equipo.h"
#include "tests/app/prueba_qt.h"
#include "tests/relay/certificados_prueba.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using prueba::ReleProceso;

namespace {

// ---- nodes of hand-made devices ------------------------------------------------

// One row of a tree: depth, kind, text and image.
struct Fila {
  int nivel;
  // A node kind, or -1 when FilasItem meets a tree item that carries no data. A lost data pointer
  // then shows up as a row that differs instead of a crash.
  int32_t tipo;
  std::string texto;
  int imagen;
  bool operator==(const Fila&) const = default;
};
// Found by the test library through argument-dependent lookup when a comparison fails. Two spaces
// per level make the printed rows read like the tree itself, so a misplaced node is seen by its
// indent. The level must not be negative, since it is cast to an unsigned count.
std::ostream& operator<<(std::ostream& os, const Fila& f) {
  return os << std::string(static_cast<std::size_t>(2 * f.nivel), ' ') << f.tipo << " \"" << f.texto << "\" img "
            << f.imagen;
}

// Walks in preorder: a node goes in before its children, and the children keep their order. Depth
// and position together fix the shape of the tree, so comparing two flat lists is as strict as
// comparing the trees node by node.
void FilasPlan(const NODO_ARBOL& n, int nivel, std::vector<Fila>* filas) {
  filas->push_back({nivel, n.item.tipo, n.texto, n.imagen});
  for (const NODO_ARBOL& h : n.hijos) FilasPlan(h, nivel + 1, filas);
}
std::vector<Fila> FilasPlan(const NODO_ARBOL& n) {
  std::vector<Fila> f;
  FilasPlan(n, 0, &f);
  return f;
}

// The same preorder walk over the items the widget really holds. It yields rows in the same form
// as FilasPlan, so the two results can be compared directly; any change to the order or depth rule
// must be made in both.
void FilasItem(QTreeWidgetItem* item, int nivel, std::vector<Fila>* filas) {
  const ITEM_TREE* d = CTreeCtrlEnum::DatoItem(item);
  filas->push_back({nivel, d != nullptr ? d->tipo : -1, item->text(0).toStdString(), CTreeCtrlEnum::ImagenItem(item)});
  for (int i = 0; i < item->childCount(); ++i) FilasItem(item->child(i), nivel + 1, filas);
}

// Looks one level down and no further, for tests that care which branches exist but not what they
// contain.
std::vector<int32_t> TiposHijos(const NODO_ARBOL& n) {
  std::vector<int32_t> t;
  for (const NODO_ARBOL& h : n.hijos) t.push_back(h.item.tipo);
  return t;
}

// A device record with hand-made trees: a state root with one sub-group, a
// settings root holding a DEDS setting, a float setting and a sub-group
// with a DSDSLEDS setting, an actions root with one user sub-group.
class EquipoAMano {
 public:
  // Builds the records and links them but leaves the device without trees or tables; ConArboles
  // and ConTablas attach those on request. A test can therefore also ask what a bare device gets.
  // The groups store raw addresses of this object's members and of its vectors' contents.
  explicit EquipoAMano(TIPO_SESION tipo) {
    ses_int_.tipo = tipo;
    std::snprintf(ses_.nombre_ses, sizeof ses_.nombre_ses, "%s", "Taller");
    ses_.p_ses_int = &ses_int_;
    ses_.p_lds = &lds_;
    ld_ = CreaLD();
    std::snprintf(ld_->nombre, sizeof ld_->nombre, "%s", "001-PRUEBA");
    // The link goes both ways: the session reaches the device through its list, and the device
    // names its session. Code that starts from either end needs both set.
    ld_->p_ses = &ses_;
    // Two settings tables, so bits 0 and 1 of a setting's difference and invalidity masks each
    // stand for a table. The colour test relies on this when it sets 0x2 for table 1.
    ld_->n_tablas = 2;
    ld_->status_comms = tipo == SES_EMULACION ? COMMS_EMULA : COMMS_BIEN;
    lds_.push_back(ld_);

    est_raiz_.nivel = 0;
    std::snprintf(est_raiz_.texto_agr, sizeof est_raiz_.texto_agr, "%s", "Estados");
    est_hijo_.nivel = 1;
    est_hijo_.p_padre = &est_raiz_;
    std::snprintf(est_hijo_.texto_agr, sizeof est_hijo_.texto_agr, "%s", "Entradas");
    // The bare state entry has a null record and is there to be skipped: the expected rows show
    // the sub-group under the state root and nothing for this entry. The group keeps the vector's
    // data pointer, so the vector must not grow after the next line.
    hijos_est_ = {{D_ESTADO, nullptr}, {D_GRUPO_ESTADO, &est_hijo_}};
    est_raiz_.hijos = hijos_est_.data();
    est_raiz_.num_elems_agr_est = static_cast<int32_t>(hijos_est_.size());

    aj_raiz_.nivel = 0;
    aj_raiz_.p_LD = ld_;
    std::snprintf(aj_raiz_.texto2_agr, sizeof aj_raiz_.texto2_agr, "%s", "Ajustes");  // first text blank
    aj_hijo_.nivel = 1;
    aj_hijo_.p_padre = &aj_raiz_;
    aj_hijo_.p_LD = ld_;
    aj_hijo_.grupo_usuario = true;
    std::snprintf(aj_hijo_.texto_agr, sizeof aj_hijo_.texto_agr, "%s", "Lógica");
    // What the three settings have in common. They differ below in type, and the float one is left
    // without a text because no node is expected to show it.
    for (NODO_AJUSTE* a : {&deds_, &flotante_, &sdsleds_}) {
      a->p_LD = ld_;
      a->tiene_tablas = true;
    }
    deds_.tipo_aj = DEDS;
    std::snprintf(deds_.texto, sizeof deds_.texto, "%s", "Entradas digitales");
    flotante_.tipo_aj = DFLOAT;
    sdsleds_.tipo_aj = DSDSLEDS;
    std::snprintf(sdsleds_.texto, sizeof sdsleds_.texto, "%s", "Salidas y leds");
    // The float setting sits between the two entries that do get nodes. The sub-group is therefore
    // the third entry of the record but the second child in the tree, which the test of the full
    // order depends on.
    hijos_aj_ = {{D_AJUSTE, &deds_}, {D_AJUSTE, &flotante_}, {D_GRUPO_AJUSTES, &aj_hijo_}};
    aj_raiz_.hijos = hijos_aj_.data();
    aj_raiz_.num_elems_agr_aju = static_cast<int32_t>(hijos_aj_.size());
    hijos_aj_hijo_ = {{D_AJUSTE, &sdsleds_}};
    aj_hijo_.hijos = hijos_aj_hijo_.data();
    aj_hijo_.num_elems_agr_aju = 1;

    ac_raiz_.nivel = 0;
    std::snprintf(ac_raiz_.texto_agr, sizeof ac_raiz_.texto_agr, "%s", "Acciones");
    ac_hijo_.nivel = 1;
    ac_hijo_.grupo_usuario = true;
    std::snprintf(ac_hijo_.texto_agr, sizeof ac_hijo_.texto_agr, "%s", "Mandos");
    hijos_ac_ = {{D_GRUPO_ACCIONES, &ac_hijo_}};
    ac_raiz_.hijos = hijos_ac_.data();
    ac_raiz_.num_elems_agr_acs = 1;

    std::snprintf(tablas_[0].texto_DT, sizeof tablas_[0].texto_DT, "%s", "Perfil de carga");
    std::snprintf(tablas_[1].texto_DT, sizeof tablas_[1].texto_DT, "%s", "Calidad");
  }
  ~EquipoAMano() {
    // The trees and tables are the test's own.
    ld_->p_grp_est = nullptr;
    // These pointers lead to members and vector storage of this object, not to blocks of their
    // own. They are cleared before LiberaLD so that it receives a device with nothing attached
    // that this object will destroy itself.
    ld_->p_grp_ajs = nullptr;
    ld_->p_grp_acs = nullptr;
    ld_->p_datos_tabulados = nullptr;
    ld_->n_datos_tabulados = 0;
    LiberaLD(ld_);
  }
  // A copy would hold groups, a session and a device that still point into the source object, and
  // both destructors would release the same device. Tests therefore build one in place and pass
  // its pointers around.
  EquipoAMano(const EquipoAMano&) = delete;
  EquipoAMano& operator=(const EquipoAMano&) = delete;

  void ConArboles() {
    ld_->p_grp_est = &est_raiz_;
    ld_->p_grp_ajs = &aj_raiz_;
    ld_->p_grp_acs = &ac_raiz_;
  }
  // The count must agree with the length of the array, since the device holds just a pointer to
  // the first table.
  void ConTablas() {
    ld_->p_datos_tabulados = tablas_;
    ld_->n_datos_tabulados = 2;
  }

  LOGICAL_DEVICE* ld() { return ld_; }
  SESION_EXT* ses() { return &ses_; }
  SESION_INT& ses_int() { return ses_int_; }
  GRUPO_AJUSTES* raiz_ajustes() { return &aj_raiz_; }
  GRUPO_AJUSTES* grupo_ajustes() { return &aj_hijo_; }
  NODO_AJUSTE* deds() { return &deds_; }
  NODO_AJUSTE* sdsleds() { return &sdsleds_; }

 private:
  SESION_INT ses_int_;
  SESION_EXT ses_{};
  std::vector<LOGICAL_DEVICE*> lds_;
  LOGICAL_DEVICE* ld_;
  GRUPO_ESTADO est_raiz_{}, est_hijo_{};
  GRUPO_AJUSTES aj_raiz_{}, aj_hijo_{};
  GRUPO_ACCIONES ac_raiz_{}, ac_hijo_{};
  NODO_AJUSTE deds_{}, flotante_{}, sdsleds_{};
  std::vector<ELEM_AGR> hijos_est_, hijos_aj_, hijos_aj_hijo_, hijos_ac_;
  // A plain array, because the device takes the tables as a pointer and a count. Destroyed with
  // this object, after the destructor has detached it from the device.
  TABLA_DT tablas_[2]{};
};

class NodosArbol : public prueba::PruebaConEntorno {};

TEST_F(NodosArbol, ASimulatedDeviceGetsEveryNodeInItsOrder) {
  EquipoAMano e(SES_SIMULACION);
  e.ConArboles();
  e.ConTablas();
  LOGICAL_DEVICE* ld = e.ld();
  // Every optional branch is switched on here, so the expected list fixes the relative order of
  // all of them at once. With a flag off its node would simply be absent, as the tests further
  // down check.
  ld->muestra_seniales = true;
  ld->recoge_sincrofasores = true;
  ld->contempla_curvadeusuario = true;
  ld->contempla_configuracion = true;
  ld->hay_cfp_actual = true;
  // The identifier is expected in brackets after the device name, giving "001-PRUEBA
  // [CFG_PRUEBA]". The flag set just before says that a current configuration is present.
  std::snprintf(ld->config_actual.identificador, sizeof ld->config_actual.identificador, "%s", "CFG_PRUEBA");
  ld->recoge_sucesos = ld->recoge_faltas = ld->recoge_historicos = ld->envia_oscilos = true;

  // Images are written as plain numbers and not as the IMG_ constants, so renumbering a constant
  // fails here instead of passing unnoticed. A root and its sub-groups differ: the state root has
  // 3 and its child 2, the actions root 9 and its user group 12.
  const std::vector<Fila> esperadas = {
      {0, ITEM_SESION, "Taller", 0},
      {1, ITEM_LD, "001-PRUEBA [CFG_PRUEBA]", 1},
      {2, ITEM_GRP_ESTADO, "Estados", 3},
      {3, ITEM_GRP_ESTADO, "Entradas", 2},
      {2, ITEM_SENIALES, "Señales", 21},
      {2, ITEM_SINCROFASORES, "Sincrofasores", 20},
      {2, ITEM_CONFIGURACION, "Configuración", 14},
      {2, ITEM_GRP_AJUSTES, "Ajustes", 4},  // the second text when the first is blank
      {3, ITEM_DEDS, "Entradas digitales", 17},
      {3, ITEM_GRP_AJUSTES, "Lógica", 11},  // a user group
      {4, ITEM_DSDSLEDS, "Salidas y leds", 18},
      {2, ITEM_GRP_ACCIONES, "Acciones", 9},
      {3, ITEM_GRP_ACCIONES, "Mandos", 12},
      {2, ITEM_REGISTROS, "Registros", 10},
      {3, ITEM_SUCESOS, "Sucesos", 5},
      {3, ITEM_FALTAS, "Faltas", 6},
      {3, ITEM_HISTORICOS, "Históricos de medidas", 8},
      {3, ITEM_DATOS_TABULADOS, "Datos tabulados", 19},
      {4, ITEM_TABLA_DT, "Perfil de carga", 19},
      {4, ITEM_TABLA_DT, "Calidad", 19},
      {3, ITEM_OSCILOS, "Oscilos", 7},
  };
  const NODO_ARBOL plan = NodosSesion(e.ses());
  EXPECT_EQ(FilasPlan(plan), esperadas);
  // Each node names its session and device, and its own record.
  const NODO_ARBOL& equipo = plan.hijos.at(0);
  EXPECT_EQ(plan.item.p_LD, nullptr);
  EXPECT_EQ(equipo.item.p_LD, ld);
  // Positions follow the expected list above: under the device, states are 0, signals 1,
  // synchrophasors 2, configuration 3, settings 4, actions 5 and records 6.
  EXPECT_EQ(equipo.hijos.at(4).item.p_grp_ajs, e.raiz_ajustes());
  EXPECT_EQ(equipo.hijos.at(4).hijos.at(0).item.p_ajuste, e.deds());
  // The user group is child 1 of the settings root, although it is entry 2 of the record, because
  // the float setting between them made no node.
  EXPECT_EQ(equipo.hijos.at(4).hijos.at(1).hijos.at(0).item.p_ajuste, e.sdsleds());
  const NODO_ARBOL& tablas = equipo.hijos.at(6).hijos.at(3);
  EXPECT_EQ(tablas.hijos.at(0).item.indice, 0);
  EXPECT_EQ(tablas.hijos.at(1).item.indice, 1);
  // The parent of the tables uses -1 so that it cannot be taken for table 0, whose index is a
  // valid value.
  EXPECT_EQ(tablas.item.indice, -1);
  for (const NODO_ARBOL* n : {&plan, &equipo, &tablas}) EXPECT_EQ(n->item.p_ses, e.ses());
}

TEST_F(NodosArbol, AnEmulationLeavesOutStatesActionsAndSynchrophasors) {
  EquipoAMano e(SES_EMULACION);
  e.ConArboles();
  // The device has the state and actions trees attached and the synchrophasor flag on, so their
  // absence from the plan can come only from the session being an emulation and not from missing
  // data.
  e.ld()->recoge_sincrofasores = true;
  e.ld()->muestra_seniales = true;
  const NODO_ARBOL plan = NodosSesion(e.ses());
  EXPECT_EQ(plan.imagen, IMG_SESION_EMULADA);
  ASSERT_EQ(plan.hijos.size(), 1u);
  EXPECT_EQ(plan.hijos[0].imagen, IMG_COMMS_EMULA);
  // The list is exact, so it also shows that no records node appears: the fixture sets no
  // collection flag and attaches no tables in this test.
  EXPECT_EQ(TiposHijos(plan.hijos[0]), (std::vector<int32_t>{ITEM_SENIALES, ITEM_GRP_AJUSTES}));
}

TEST_F(NodosArbol, ADeviceWithOnlyTabulatedDataGetsRecordsWithOnlyThem) {
  EquipoAMano e(SES_PROCOME30);
  e.ConTablas();
  // Plans the device's branch alone, so the result's root is the device node and its children are
  // compared without first stepping through a session node.
  const NODO_ARBOL equipo = NodosEquipo(e.ses(), e.ld());
  ASSERT_EQ(TiposHijos(equipo), std::vector<int32_t>{ITEM_REGISTROS});
  EXPECT_EQ(TiposHijos(equipo.hijos[0]), std::vector<int32_t>{ITEM_DATOS_TABULADOS});
  EXPECT_EQ(equipo.hijos[0].hijos[0].hijos.size(), 2u);

  // Nothing at all to collect: no records node; oscillography sent alone
  // still counts.
  EquipoAMano vacio(SES_PROCOME30);
  EXPECT_TRUE(NodosEquipo(vacio.ses(), vacio.ld()).hijos.empty());
  vacio.ld()->envia_oscilos = true;
  const NODO_ARBOL con_oscilos = NodosEquipo(vacio.ses(), vacio.ld());
  ASSERT_EQ(TiposHijos(con_oscilos), std::vector<int32_t>{ITEM_REGISTROS});
  EXPECT_EQ(TiposHijos(con_oscilos.hijos[0]), std::vector<int32_t>{ITEM_OSCILOS});
}

TEST_F(NodosArbol, SettingTypesOutsideTheLogicOnesGetNoNode) {
  struct Caso {
    int32_t tipo_aj;
    int tipo_item;
    // Whether asking about the type must raise a message box. A type can lack a node for two
    // different reasons: it is ordinary in a group and silently skipped, or it has no business
    // there and is reported.
    bool aviso;
  };
  const Caso casos[] = {
      {DEDS, ITEM_DEDS, false},     {DSDSLEDS, ITEM_DSDSLEDS, false}, {DEDS8KVE, ITEM_DEDS8KVE, false},
      {DBOOL, -1, false},           {DBITS, -1, false},               {DFLOAT, -1, false},
      {DHHMM00, -1, false},         {DMASCS, -1, false},              {DFLOAT_CON_FAC_RG_FIX, -1, false},
      {DINT32, -1, false},          {DDIR_IP, -1, false},             {DDIR_IP_MASK, -1, false},
      {DDWORDENUM_CON_UNIDBIT, -1, false},
      // Never inside a settings group: reported.
      {DSDS, -1, true},             {DLEDS, -1, true},                {2, -1, true},
  };
  for (const Caso& c : casos) {
    // The recorded boxes pile up over the whole loop, so each case looks at growth from its own
    // starting count. An absolute count would blame a later case for an earlier one's report.
    const std::size_t antes = TextosCajas().size();
    EXPECT_EQ(TipoItemDeAjuste(c.tipo_aj), c.tipo_item) << c.tipo_aj;
    EXPECT_EQ(TextosCajas().size() > antes, c.aviso) << c.tipo_aj;
  }
}

TEST_F(NodosArbol, InvalidSettingsDrawGreenOverDifferingOnesRed) {
  EquipoAMano e(SES_SIMULACION);
  e.ConArboles();
  // The first three values are kind, session and device; the record pointer that suits the kind is
  // filled in afterwards. The device item gets none, so its colour has to be worked out from the
  // settings reached through the device.
  ITEM_TREE equipo{ITEM_LD, e.ses(), e.ld()};
  ITEM_TREE grupo{ITEM_GRP_AJUSTES, e.ses(), e.ld()};
  grupo.p_grp_ajs = e.grupo_ajustes();
  ITEM_TREE ajuste{ITEM_DSDSLEDS, e.ses(), e.ld()};
  ajuste.p_ajuste = e.sdsleds();
  ITEM_TREE registros{ITEM_REGISTROS, e.ses(), e.ld()};

  EXPECT_EQ(ColoresItem(equipo, false).texto, RGB_NEGRO);
  // Selection turns the plain black text white on blue. The warning colours behave differently:
  // further down a selected item keeps its green text.
  EXPECT_EQ(ColoresItem(equipo, true).texto, RGB_BLANCO);
  EXPECT_EQ(ColoresItem(equipo, true).fondo, RGB_AZUL);
  EXPECT_EQ(ColoresItem(equipo, false).fondo, RGB_BLANCO);
  // A records node carries no colours of its own even when selected, which the caller learns from
  // this flag and not from the colour values.
  EXPECT_FALSE(ColoresItem(registros, true).propio);

  // The changed setting lies inside the sub-group, so the device turning red proves that the
  // search goes down through nested groups and not just over the root's direct entries.
  e.sdsleds()->bits_diff = 0x2;  // table 1 differs
  for (const ITEM_TREE* i : {&equipo, &grupo, &ajuste}) EXPECT_EQ(ColoresItem(*i, false).texto, RGB_ROJO_DIFERENTE);
  // An invalid setting elsewhere under the root: green at the root and the
  // device, the group without it stays red.
  e.deds()->bits_inv = 0x1;
  EXPECT_EQ(ColoresItem(equipo, true).texto, RGB_VERDE_INVALIDO);
  EXPECT_EQ(ColoresItem(grupo, false).texto, RGB_ROJO_DIFERENTE);
  // The same setting now has both marks, 0x2 as differing and 0x2 as invalid. Green must win at
  // the setting itself and at the group that holds it, not just where the two marks come from
  // different settings.
  e.sdsleds()->bits_inv = 0x2;
  EXPECT_EQ(ColoresItem(grupo, false).texto, RGB_VERDE_INVALIDO);
  EXPECT_EQ(ColoresItem(ajuste, true).texto, RGB_VERDE_INVALIDO);

  // A device without settings keeps black text.
  EquipoAMano sin_ajustes(SES_SIMULACION);
  ITEM_TREE otro{ITEM_LD, sin_ajustes.ses(), sin_ajustes.ld()};
  EXPECT_EQ(ColoresItem(otro, false).texto, RGB_NEGRO);
}

TEST_F(NodosArbol, PadlocksAsTheyArePainted) {
  // The closed padlock as 14 rows of 13 columns, drawn out so that a wrong bit in the mask can be
  // seen in the failure message. The array takes its length from the same constant as the painted
  // mask.
  const char* const cerrado[kAltoCandado] = {
      "....#####....", "...#######...", "..###...###..", "..##.....##..", "..##.....##..",
      "..##.....##..", "#############", "#############", "#####...#####", "#####...#####",
      "######.######", "######.######", "#############", "#############",
  };
  // Turns a mask back into text with bit 0 as the leftmost column. The shift binds tighter than
  // the "and", so each step tests one bit. A row "..##.....##.." has bits 2, 3, 9 and 10 set,
  // which is 0x60C.
  const auto filas = [](bool c) {
    std::vector<std::string> v;
    for (uint16_t m : MascaraCandado(c)) {
      std::string f;
      for (int col = 0; col < kAnchoCandado; ++col) f += (m >> col & 1u) ? '#' : '.';
      v.push_back(f);
    }
    return v;
  };
  EXPECT_EQ(filas(true), std::vector<std::string>(std::begin(cerrado), std::end(cerrado)));
  std::vector<std::string> abierto(std::begin(cerrado), std::end(cerrado));
  // Opening the padlock removes the left leg of the shackle in rows 3 to 5 and changes nothing
  // else. Those rows go from 0x60C to 0x600, keeping bits 9 and 10.
  for (int r = 3; r <= 5; ++r) abierto[static_cast<std::size_t>(r)] = ".........##..";
  EXPECT_EQ(filas(false), abierto);

  // Which session shows which.
  struct Caso {
    TIPO_SESION tipo;
    uint32_t canal;
    Candado candado;
  };
  const Caso casos[] = {
      {SES_PROCOME30, COM_LAN_TLS, Candado::Cerrado}, {SES_PROCOME30, COM_LAN, Candado::Abierto},
      {SES_PROCOME30, COM_RS232, Candado::Ninguno},   {SES_SIMULACION, COM_LAN, Candado::Ninguno},
      {SES_EMULACION, COM_LAN_TLS, Candado::Ninguno},
  };
  for (const Caso& c : casos) {
    EquipoAMano e(c.tipo);
    // The channel is set after the session is built, and CandadoSesion reads it from the internal
    // record at the time of the call. The last two cases give a network channel to sessions
    // without a real link and expect no padlock, so the channel alone does not decide.
    e.ses_int().datos_com.tipo_de_Comunicacion = c.canal;
    EXPECT_EQ(CandadoSesion(e.ses()), c.candado) << c.tipo << " " << c.canal;
  }
}

TEST_F(NodosArbol, InsertSendsOnlyOnSettingsGroupsOfDevicesThatAnswerAndWithTheLevel) {
  struct Caso {
    TIPO_SESION tipo;
    int32_t item;
    bool nivel;
    AccionInsertar accion;
  };
  // The first three cases vary session type and permission on a settings group. The rest hold the
  // level and still expect nothing, so permission does not make up for an unsuitable session type
  // or node. Lacking the level has its own result, separate from having nothing to do, so that the
  // user can be told.
  const Caso casos[] = {
      {SES_PROCOME30, ITEM_GRP_AJUSTES, true, AccionInsertar::EnviaAjustes},
      {SES_SIMULACION, ITEM_GRP_AJUSTES, true, AccionInsertar::EnviaAjustes},
      {SES_PROCOME30, ITEM_GRP_AJUSTES, false, AccionInsertar::SinPermiso},
      {SES_EMULACION, ITEM_GRP_AJUSTES, true, AccionInsertar::Nada},
      {SES_PROCOME30, ITEM_LD, true, AccionInsertar::Nada},
      {SES_PROCOME30, ITEM_DEDS, true, AccionInsertar::Nada},
      {SES_PROCOME30, ITEM_SESION, true, AccionInsertar::Nada},
  };
  for (const Caso& c : casos) {
    EquipoAMano e(c.tipo);
    ITEM_TREE item{c.item, e.ses(), e.ld()};
    EXPECT_EQ(AccionInsertarItem(&item, c.nivel), c.accion) << c.tipo << " " << c.item;
    EXPECT_EQ(BorraItemConSupr(&item), c.item == ITEM_SESION);
  }
  // A null item stands for an empty selection. Both functions must accept it, since a key can be
  // pressed with nothing selected.
  EXPECT_EQ(AccionInsertarItem(nullptr, true), AccionInsertar::Nada);
  EXPECT_FALSE(BorraItemConSupr(nullptr));
}

TEST_F(NodosArbol, BackgroundPictureScalesByTheTighterSideAndZeroDrawsNothing) {
  struct Caso {
    int cw, ch, pw, ph;
    bool dibuja;
    RECT_FONDO r;
  };
  const Caso casos[] = {
      // Twice as wide as the client: width decides, s = 0.5; half sizes
      // 400 * 0.5 / 2.2 = 90 and 100 * 0.5 / 2.2 = 22.
      {200, 100, 400, 100, true, {10, 28, 180, 44}},
      // Smaller than the client: scaled up, height decides (s = 4).
      {225, 400, 50, 100, true, {22, 19, 180, 362}},
      {225, 400, 0, 100, false, {}},
      {0, 400, 50, 100, false, {}},
      {225, 0, 50, 100, false, {}},
      {225, 400, 50, -3, false, {}},
  };
  for (const Caso& c : casos) {
    RECT_FONDO r;
    ASSERT_EQ(RectImagenFondo(c.cw, c.ch, c.pw, c.ph, &r), c.dibuja) << c.cw << "x" << c.ch;
    // When nothing is to be drawn the rectangle has no meaning, so just the return value is
    // checked.
    if (!c.dibuja) continue;
    EXPECT_EQ(r.x, c.r.x);
    EXPECT_EQ(r.y, c.r.y);
    EXPECT_EQ(r.ancho, c.r.ancho);
    EXPECT_EQ(r.alto, c.r.alto);
  }
}

// ---- the view, on sessions opened as the program opens them ---------------------

// The right-hand view: what each selection told it (a copy of the node's
// data; kind -1 for "nothing selected").
class VentanaDerecha : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id != WM_ARBOL_SELECCION) return 0;
    // The message carries the address of the node's data, which goes away with the node. Copying
    // it lets a test look at the selection after the session has closed. The session and device
    // pointers inside the copy still refer to the live records, so they can be compared then but
    // not followed.
    ITEM_TREE copia;
    if (w == 0) copia.tipo = -1;
    else copia = *reinterpret_cast<const ITEM_TREE*>(w);
    recibidos.push_back(copia);
    return 0;
  }
  std::vector<ITEM_TREE> recibidos;
};

class ArbolQt : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ASSERT_TRUE(cfg().PreparaDirectorios());
    ReiniciaEstadoEnlace();
    // The fixture's clock is handed over by address. TearDown passes null again before this object
    // is destroyed, so the communications code is not left holding a dead pointer.
    FijaRelojComms(&reloj_);
    InicGestorInterno();
    prueba::CopiaMuestrasAUsuario(cfg());
    CreaListaSesiones();
    InicializaGestorExterno();

    splitter_ = std::make_unique<QSplitter>();
    // The splitter owns the view through the usual parent link, so this plain pointer must not be
    // deleted and is dead once the splitter has been reset.
    vista_ = new CSessView(splitter_.get());
    auto* derecha = new QWidget();
    splitter_->addWidget(vista_);
    // The order of insertion matters: the tree is widget 0 and the right-hand column widget 1, and
    // Derecha() finds the column by that index.
    splitter_->addWidget(derecha);
    derecha->hide();  // the program starts with the tree alone
    splitter_->resize(640, 480);
    splitter_->show();
    vista_->FijaVentanaDerecha(derecha_.Create());
    // Stands in for the real sending of settings. It just notes which device was asked for, so the
    // Insert test can count the requests without a transfer taking place.
    vista_->FijaEnvioAjustes([this](LOGICAL_DEVICE* p_LD) { enviados_.push_back(p_LD); });
    RegistraVentanaNotificaciones(vista_->handle());
  }
  void TearDown() override {
    // Runs while the view still exists, because closing a session takes its node out of the tree
    // and the loop relies on that to end. The null check covers a SetUp that stopped at its first
    // assertion, since TearDown runs even then.
    while (vista_ != nullptr && vista_->Arbol()->topLevelItemCount() > 0) {
      EliminaSesion(CTreeCtrlEnum::DatoItem(vista_->Arbol()->topLevelItem(0))->p_ses);
    }
    splitter_.reset();
    derecha_.Destroy();
    FijaRelojComms(nullptr);
    platform::UnregisterSerialPort("COM31");
    prueba::LimpiaGestorSesiones();
    // The relay goes after the sessions that may be connected to it have been closed, so closing
    // them does not meet a broken line.
    rele_.reset();
    PruebaQt::TearDown();
  }

  QWidget* Derecha() const { return splitter_->widget(1); }
  QTreeWidgetItem* Sesion(int i = 0) const { return vista_->Arbol()->topLevelItem(i); }
  SESION_EXT* SesionExt(int i = 0) const { return CTreeCtrlEnum::DatoItem(Sesion(i))->p_ses; }
  // Takes the first device in the session's list, which is enough here because the tests open one
  // device per session. The list must not be empty.
  LOGICAL_DEVICE* Equipo(int i = 0) const { return SesionExt(i)->p_lds->front(); }

  // An LPDF7200 at address 3, emulated or simulated as "Emular" opens it.
  void AbreLPDF7200(TIPO_SESION tipo) {
    // One entry per simulated address, with the position in the array being the address. All start
    // as "no model", so setting entry 3 opens a session with a single device.
    int32_t indices[kNumDireccionesSimuladas];
    std::fill(std::begin(indices), std::end(indices), SIN_MODELO);
    indices[3] = prueba::IndiceModelo("LPDF7200");
    // Compared as a difference so that the helper can be called again with sessions already open.
    // A failed assertion in here leaves just this function, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    const int antes = vista_->Arbol()->topLevelItemCount();
    ASSERT_TRUE(AbreSesion(indices, tipo, false)) << Cajas();
    ASSERT_EQ(vista_->Arbol()->topLevelItemCount(), antes + 1);
  }

  // The relay playing LPDF7200 at address 1 and a copy of the sample
  // installation aimed at it.
  void Rele(ReleProceso::Linea linea, const std::vector<std::string>& extra = {}) {
    rele_ = std::make_unique<ReleProceso>(linea, "1", extra);
    ASSERT_TRUE(rele_->Listo());
    ASSERT_TRUE(rele_->Orden("equipo 1 " + std::string(SETARA_DIR_DATOS) + "/rele/sesion_LPDF7200.txt"));
  }
  void AbreInstalacion(const fs::path& sbs) {
    const CFG_SESION cfg_ses = LeeCfgSesion(sbs.string());
    ASSERT_TRUE(cfg_ses.listo);
    // Filled from the list of accepted addresses, here just address 1, and then passed on to the
    // opening call. Its contents are not set before that, so the call that fills it has to succeed
    // first.
    uint8_t mascara[32];
    ASSERT_TRUE(AceptaDireccionesCfgSesion(cfg_ses, {1}, mascara));
    ASSERT_TRUE(AbreSesionComunicacion(cfg_ses.sbs, sbs.string().c_str(), 256, mascara, 0, 0, false, nullptr))
        << Cajas();
  }

  std::vector<Fila> FilasArbol(int sesion = 0) const {
    std::vector<Fila> f;
    FilasItem(Sesion(sesion), 0, &f);
    return f;
  }
  // Returns the first direct child of the given kind, or null when there is none. A null item also
  // gives null, so a lookup can be fed the result of another one. The children are expected to
  // carry data, which is read without a check.
  QTreeWidgetItem* Hijo(QTreeWidgetItem* item, int32_t tipo) const {
    for (int i = 0; item != nullptr && i < item->childCount(); ++i) {
      if (CTreeCtrlEnum::DatoItem(item->child(i))->tipo == tipo) return item->child(i);
    }
    return nullptr;
  }
  void Tecla(int tecla) {
    QKeyEvent pulsa(QEvent::KeyPress, tecla, Qt::NoModifier);
    // Sent and not posted: the tree has dealt with the key by the time this returns, and the
    // assertions can follow at once. The event stays on this stack frame, as sendEvent does not
    // take ownership.
    QApplication::sendEvent(vista_->Arbol(), &pulsa);
  }
  void Selecciona(QTreeWidgetItem* item) { vista_->Arbol()->setCurrentItem(item); }
  // Gives null both when there is no toolbar, as with no session open, and when no action has the
  // delete command. The action is known by the command number in its data and not by its position
  // or text.
  QAction* BotonBorrar() const {
    if (vista_->BarraHerramientas() == nullptr) return nullptr;
    for (QAction* a : vista_->BarraHerramientas()->actions()) {
      if (a->data().toInt() == ID_BORRA_SESION) return a;
    }
    return nullptr;
  }
  // The tree as drawn.
  QImage Dibujo() {
    // Repaints at once instead of waiting for the event loop, so marks just changed in the records
    // are drawn before the picture is taken. The image covers the viewport, the same coordinates
    // that visualItemRect uses.
    vista_->Arbol()->viewport()->repaint();
    return vista_->Arbol()->viewport()->grab().toImage();
  }
  // Joins the texts of the message boxes so far. It is printed when an assertion fails, as the
  // reason for a refusal is often found there.
  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }

  std::unique_ptr<QSplitter> splitter_;
  CSessView* vista_ = nullptr;
  VentanaDerecha derecha_;
  std::vector<LOGICAL_DEVICE*> enviados_;
  prueba::RelojSinPausas reloj_;
  std::unique_ptr<ReleProceso> rele_;
};

TEST_F(ArbolQt, AnEmulationShowsItsNodesAndTellsTheRightHandViewOfEachSelection) {
  EXPECT_EQ(vista_->BarraHerramientas(), nullptr);
  EXPECT_EQ(vista_->Arbol()->width(), 0) << "no session: the tree takes no room";
  ASSERT_NO_FATAL_FAILURE(AbreLPDF7200(SES_EMULACION));

  // The tree holds exactly the nodes of the session, in order.
  const std::vector<Fila> filas = FilasArbol();
  // The plan is worked out again from the live session and compared with the widget's rows. This
  // catches a view that drops, repeats or reorders nodes, while the plan's own contents are
  // covered by the tests on hand-made devices.
  EXPECT_EQ(filas, FilasPlan(NodosSesion(SesionExt())));
  ASSERT_GE(filas.size(), 3u);
  EXPECT_EQ(filas[0].imagen, IMG_SESION_EMULADA);
  EXPECT_EQ(filas[1].tipo, ITEM_LD);
  EXPECT_EQ(filas[1].imagen, IMG_COMMS_EMULA);
  for (const Fila& f : filas) {
    EXPECT_NE(f.tipo, ITEM_GRP_ESTADO) << f;
    EXPECT_NE(f.tipo, ITEM_GRP_ACCIONES) << f;
    EXPECT_NE(f.tipo, ITEM_SINCROFASORES) << f;
  }
  QTreeWidgetItem* equipo = Sesion()->child(0);
  ASSERT_NE(Hijo(equipo, ITEM_GRP_AJUSTES), nullptr);
  EXPECT_EQ(CTreeCtrlEnum::ImagenItem(Hijo(equipo, ITEM_GRP_AJUSTES)), IMG_RAIZ_AJUSTES);
  ASSERT_NE(Hijo(equipo, ITEM_REGISTROS), nullptr);

  // Opening selected the session: the right-hand view heard of it, the
  // toolbar is there with its delete button on, the right column shows.
  ASSERT_FALSE(derecha_.recibidos.empty());
  EXPECT_EQ(derecha_.recibidos.back().tipo, ITEM_SESION);
  EXPECT_EQ(derecha_.recibidos.back().p_ses, SesionExt());
  EXPECT_TRUE(vista_->SesionPresente());
  ASSERT_NE(BotonBorrar(), nullptr);
  EXPECT_TRUE(BotonBorrar()->isEnabled());
  EXPECT_FALSE(Derecha()->isHidden());
  // The toolbar takes the top 20 pixels at full width. The tree starts at 30, leaving a gap of 10,
  // and uses the remaining height.
  EXPECT_EQ(vista_->BarraHerramientas()->geometry(), QRect(0, 0, vista_->width(), 20));
  EXPECT_EQ(vista_->Arbol()->geometry(), QRect(0, 30, vista_->width(), vista_->height() - 30));

  // Each selection reaches it with that node's data; leaving the session
  // node turns the delete button off.
  derecha_.recibidos.clear();
  Selecciona(Hijo(equipo, ITEM_GRP_AJUSTES));
  Selecciona(equipo);
  Selecciona(Sesion());
  ASSERT_EQ(derecha_.recibidos.size(), 3u);
  EXPECT_EQ(derecha_.recibidos[0].tipo, ITEM_GRP_AJUSTES);
  EXPECT_EQ(derecha_.recibidos[0].p_grp_ajs, Equipo()->p_grp_ajs);
  EXPECT_EQ(derecha_.recibidos[1].tipo, ITEM_LD);
  EXPECT_EQ(derecha_.recibidos[1].p_LD, Equipo());
  EXPECT_EQ(derecha_.recibidos[2].tipo, ITEM_SESION);
  EXPECT_TRUE(BotonBorrar()->isEnabled());
  Selecciona(equipo);
  EXPECT_FALSE(BotonBorrar()->isEnabled());
  EXPECT_FALSE(vista_->SesionPresente());
}

TEST_F(ArbolQt, TheRightHandViewAndTheSettingViewsSelectNodesByMessage) {
  ASSERT_NO_FATAL_FAILURE(AbreLPDF7200(SES_EMULACION));
  LOGICAL_DEVICE* ld = Equipo();
  QTreeWidgetItem* equipo = Sesion()->child(0);
  // WM_USER+125: a device's records node of a kind.
  platform::SendWindowMessage(vista_->handle(), WM_ARBOL_SELECCIONA_TIPO, reinterpret_cast<platform::WParam>(ld),
                              ITEM_SUCESOS);
  ASSERT_NE(vista_->Arbol()->currentItem(), nullptr);
  EXPECT_EQ(CTreeCtrlEnum::DatoItem(vista_->Arbol()->currentItem())->tipo, ITEM_SUCESOS);
  EXPECT_EQ(derecha_.recibidos.back().tipo, ITEM_SUCESOS);
  // WM_USER+104: the n-th child of the selected node.
  Selecciona(equipo);
  // The position is looked up and not written as a number, because it depends on which optional
  // nodes this model has before its records.
  const int n = equipo->indexOfChild(Hijo(equipo, ITEM_REGISTROS));
  platform::SendWindowMessage(vista_->handle(), WM_ARBOL_SELECCIONA_HIJO, static_cast<platform::WParam>(n), 0);
  EXPECT_EQ(vista_->Arbol()->currentItem(), Hijo(equipo, ITEM_REGISTROS));
  // A child that is not there is reported and moves nothing.
  const std::size_t cajas = TextosCajas().size();
  platform::SendWindowMessage(vista_->handle(), WM_ARBOL_SELECCIONA_HIJO, 99, 0);
  EXPECT_GT(TextosCajas().size(), cajas);
  EXPECT_EQ(vista_->Arbol()->currentItem(), Hijo(equipo, ITEM_REGISTROS));
}

TEST_F(ArbolQt, AHandMadeSessionShowsItsLogicSettingsAndSelectsThemByRecord) {
  EquipoAMano e(SES_SIMULACION);
  e.ConArboles();
  // The view is told of the session directly, without opening it through the program. It builds
  // the nodes from the record whose address the message carries, so that record must stay alive
  // while its nodes are in the tree.
  platform::SendWindowMessage(vista_->handle(), WM_SESION_CREADA, reinterpret_cast<platform::WParam>(e.ses()), 0);
  ASSERT_EQ(vista_->Arbol()->topLevelItemCount(), 1);
  EXPECT_EQ(FilasArbol(), FilasPlan(NodosSesion(e.ses())));

  // WM_USER+148: the node of a logic setting, found by its record, also
  // deep down.
  platform::SendWindowMessage(vista_->handle(), WM_ARBOL_SELECCIONA_AJUSTE, reinterpret_cast<platform::WParam>(e.ld()),
                              reinterpret_cast<platform::LParam>(e.sdsleds()));
  const ITEM_TREE* actual = CTreeCtrlEnum::DatoItem(vista_->Arbol()->currentItem());
  ASSERT_NE(actual, nullptr);
  EXPECT_EQ(actual->tipo, ITEM_DSDSLEDS);
  EXPECT_EQ(actual->p_ajuste, e.sdsleds());
  EXPECT_EQ(derecha_.recibidos.back().p_ajuste, e.sdsleds());
  // A setting the tree does not show is reported and moves nothing.
  NODO_AJUSTE ajeno{};
  const std::size_t cajas = TextosCajas().size();
  platform::SendWindowMessage(vista_->handle(), WM_ARBOL_SELECCIONA_AJUSTE, reinterpret_cast<platform::WParam>(e.ld()),
                              reinterpret_cast<platform::LParam>(&ajeno));
  EXPECT_GT(TextosCajas().size(), cajas);
  // Compares the address of the node's data and not its contents, which proves that the very same
  // node is still selected.
  EXPECT_EQ(CTreeCtrlEnum::DatoItem(vista_->Arbol()->currentItem()), actual);

  // The session record is the test's: the tree lets go of it by message.
  platform::SendWindowMessage(vista_->handle(), WM_SESION_ELIMINADA, reinterpret_cast<platform::WParam>(e.ses()), 0);
  EXPECT_EQ(vista_->Arbol()->topLevelItemCount(), 0);
  EXPECT_EQ(derecha_.recibidos.back().tipo, -1);
}

TEST_F(ArbolQt, ASimulationShowsStatesAndActionsAndALiveDeviceImage) {
  ASSERT_NO_FATAL_FAILURE(AbreLPDF7200(SES_SIMULACION));
  const std::vector<Fila> filas = FilasArbol();
  EXPECT_EQ(filas, FilasPlan(NodosSesion(SesionExt())));
  EXPECT_EQ(filas[0].imagen, IMG_SESION);
  // The expected image comes from the device's current state, since a simulation has a live one.
  // The next check keeps this from being satisfied by the emulation's fixed image.
  EXPECT_EQ(filas[1].imagen, DameColorEstadoComms(Equipo()));
  EXPECT_NE(filas[1].imagen, IMG_COMMS_EMULA);
  QTreeWidgetItem* equipo = Sesion()->child(0);
  ASSERT_GT(equipo->childCount(), 0);
  // The state groups come first under the device.
  EXPECT_EQ(CTreeCtrlEnum::DatoItem(equipo->child(0))->tipo, ITEM_GRP_ESTADO);
  EXPECT_EQ(CTreeCtrlEnum::ImagenItem(equipo->child(0)), IMG_RAIZ_ESTADO);
  EXPECT_NE(Hijo(equipo, ITEM_GRP_ACCIONES), nullptr);
}

TEST_F(ArbolQt, InstallationsAimedAtTheRelayShowTheirPadlocks) {
  struct Caso {
    ReleProceso::Linea linea;
    const char* fichero;
    bool tls;
    Candado candado;
  };
  // Plain TCP, TLS and serial are each paired with the relay line that speaks them. They cover the
  // three padlock results on sessions that really connected, where the earlier test just set the
  // channel by hand.
  const Caso casos[] = {
      {ReleProceso::Linea::TcpPrefijo, "lan_rele.sbs", false, Candado::Abierto},
      {ReleProceso::Linea::TcpTransparente, "lan_tls_rele.sbs", true, Candado::Cerrado},
      {ReleProceso::Linea::Pty, "serie_rele.sbs", false, Candado::Ninguno},
  };
  prueba::CertificadosPrueba cert;
  ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert));
  prueba::RegistraLPDF7200();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    std::vector<std::string> extra;
    if (c.tls) extra = {"--tls", "--cert", cert.rele_cert, "--key", cert.rele_clave};
    ASSERT_NO_FATAL_FAILURE(Rele(c.linea, extra));
    // Ties the port name to the relay's pseudo-terminal. It has to be in place before the
    // installation is opened, and TearDown takes it out again.
    if (c.linea == ReleProceso::Linea::Pty) platform::RegisterSerialPort("COM31", rele_->pty());
    const fs::path sbs = prueba::CopiaInstalacionRele(c.fichero, rele_->puerto(), dir());
    // The TLS settings live in a file whose path is derived from the installation's own path. It
    // is written for the copy, before the copy is opened, and names the authority and the client's
    // certificate and key.
    if (c.tls) {
      prueba::EscribeFichero(RutaAjustesTls(sbs.string()), "[TLS]\r\nCA=" + cert.ca + "\r\nCertificado=" +
                                                                cert.cliente_cert + "\r\nClavePrivada=" +
                                                                cert.cliente_clave + "\r\n");
    }
    ASSERT_NO_FATAL_FAILURE(AbreInstalacion(sbs));
    ASSERT_EQ(vista_->Arbol()->topLevelItemCount(), 1);
    const std::vector<Fila> filas = FilasArbol();
    EXPECT_EQ(filas, FilasPlan(NodosSesion(SesionExt())));
    EXPECT_EQ(filas[0].imagen, IMG_SESION);
    EXPECT_EQ(filas[1].imagen, IMG_COMMS_BIEN);
    EXPECT_EQ(CandadoSesion(SesionExt()), c.candado);

    // The padlock's pixels on the session's row, in their colour.
    Selecciona(Sesion()->child(0));  // the session row in its plain look
    const QImage dibujo = Dibujo();
    const QRect fila = vista_->Arbol()->visualItemRect(Sesion());
    const QColor color = c.candado == Candado::Cerrado ? QColor(34, 177, 76) : QColor(255, 128, 64);
    // Counts pixels that match the padlock's colour exactly. This works because the padlock is
    // painted bit by bit without smoothing; a blended edge would make the count fall short. The
    // loop's limits keep the row inside the image.
    int pintados = 0;
    for (int y = std::max(0, fila.top()); y <= fila.bottom() && y < dibujo.height(); ++y) {
      for (int x = 0; x < dibujo.width(); ++x) pintados += dibujo.pixelColor(x, y) == color ? 1 : 0;
    }
    // Expects one painted pixel per bit set in the mask. The closed drawing has 126 and the open
    // one, short of two pixels in three rows, has 120. A padlock that is clipped or painted twice
    // at an offset gives another number.
    int mascara = 0;
    for (uint16_t m : MascaraCandado(c.candado == Candado::Cerrado)) mascara += std::popcount(m);
    EXPECT_EQ(pintados, c.candado == Candado::Ninguno ? 0 : mascara);

    // The session closes before its relay stops, and both are gone before the next round. The
    // check for a single session at the top of the tree depends on it.
    EliminaSesion(SesionExt());
    EXPECT_EQ(vista_->Arbol()->topLevelItemCount(), 0);
    rele_.reset();
  }
}

// A relay whose certificate no authority vouches for: opening its
// installation is refused with a message that shows the certificate's
// fingerprint and offers to trust it. The user, reading it in the window,
// first says no (nothing is trusted or written), then yes: the fingerprint
// goes to the installation's side file and the session opens on the relay.
TEST_F(ArbolQt, ARelayNoAuthorityVouchesForIsTrustedFromTheRefusalMessage) {
  prueba::CertificadosPrueba cert;
  ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert));
  prueba::RegistraLPDF7200();
  // The relay presents a certificate from outside the authority that the side file names below, so
  // the chain check cannot succeed. The rest of the set-up matches a working TLS installation,
  // which leaves trust as the one thing in question.
  ASSERT_NO_FATAL_FAILURE(Rele(ReleProceso::Linea::TcpTransparente,
                               {"--tls", "--cert", cert.ajeno_cert, "--key", cert.ajeno_clave}));
  const fs::path sbs = prueba::CopiaInstalacionRele("lan_tls_rele.sbs", rele_->puerto(), dir());
  prueba::EscribeFichero(RutaAjustesTls(sbs.string()), "[TLS]\r\nCA=" + cert.ca + "\r\nCertificado=" +
                                                            cert.cliente_cert + "\r\nClavePrivada=" +
                                                            cert.cliente_clave + "\r\n");
  // The fingerprint in the normal form kept in the side file, for comparison at the end. The
  // message shows the other form, as the certificate tool prints it, so the two are checked
  // separately.
  char huella[TAM_HUELLA_SHA256];
  ASSERT_TRUE(NormalizaHuellaSha256(prueba::HuellaCertificado(cert.ajeno_cert), huella));

  UiHostQt qt;
  // Puts the previous window host back on leaving the test, also when an assertion returns early.
  // It is declared after the Qt host and so destroyed before it, which means the program does not
  // keep a pointer to a host that is gone.
  struct Restaura {
    platform::UiHost* anterior;
    ~Restaura() { platform::SetUiHost(anterior); }
  } restaura{platform::SetUiHost(&qt)};
  // The user answers the trust question with a click; any other window
  // that waits is noted and closed.
  int respuesta = IDNO;
  QStringList preguntas;
  QStringList otras;
  // The opening call blocks while a dialog waits, but the dialog runs its own event loop, and that
  // loop fires this timer. This is how the answer arrives from the same thread.
  QTimer atento;
  atento.setInterval(5);
  QObject::connect(&atento, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr) return;
    auto* caja = qobject_cast<QMessageBox*>(w);
    if (caja != nullptr && caja->text().contains(QStringLiteral("¿Confiar en este certificado"))) {
      preguntas << caja->text();
      QTest::mouseClick(qobject_cast<QAbstractButton*>(ItemDialogo(caja, respuesta)), Qt::LeftButton);
      return;
    }
    otras << (caja != nullptr ? caja->text() : w->windowTitle());
    // Closes a window the test did not foresee so that the blocked call can go on. Its text is
    // kept, and the second half of the test requires that there were none.
    w->close();
  });
  atento.start();
  const CFG_SESION cfg_ses = LeeCfgSesion(sbs.string());
  ASSERT_TRUE(cfg_ses.listo);
  uint8_t mascara[32];
  ASSERT_TRUE(AceptaDireccionesCfgSesion(cfg_ses, {1}, mascara));

  AbreSesionComunicacion(cfg_ses.sbs, sbs.string().c_str(), 256, mascara, 0, 0, false, nullptr);
  ASSERT_GE(preguntas.size(), 1);  // asked again at each retry, as the refusal was
  const std::string pregunta = preguntas[0].toStdString();
  EXPECT_NE(pregunta.find("El certificado del servidor no es de confianza"), std::string::npos) << pregunta;
  // The fingerprint as openssl prints it.
  EXPECT_NE(pregunta.find(prueba::HuellaCertificado(cert.ajeno_cert)), std::string::npos) << pregunta;
  EXPECT_NE(pregunta.find(sbs.string()), std::string::npos) << pregunta;
  // Read back from the file and not from the session, which shows what was really stored. After
  // "no" the fingerprint must still be empty.
  DatosCom leido;
  ASSERT_TRUE(LeeAjustesTls(sbs.string(), &leido));
  EXPECT_STREQ(leido.tls_huella_sha256, "");
  // Searching backwards from position 0 can match just at the start of the line, so this asks
  // whether a line begins with that text. None may: the relay must not have logged a completed TLS
  // session after the refusal.
  for (const std::string& l : rele_->Registro()) EXPECT_NE(l.rfind("TLS TLSv1.2", 0), 0u) << l;
  // The result of the refused opening is not looked at, and it may have left a session node
  // behind. The tree is emptied so that the second attempt can be held to exactly one session.
  while (vista_->Arbol()->topLevelItemCount() > 0) {
    EliminaSesion(CTreeCtrlEnum::DatoItem(vista_->Arbol()->topLevelItem(0))->p_ses);
  }

  respuesta = IDYES;
  preguntas.clear();
  otras.clear();
  const bool abierta = AbreSesionComunicacion(cfg_ses.sbs, sbs.string().c_str(), 256, mascara, 0, 0, false, nullptr);
  atento.stop();
  EXPECT_TRUE(abierta);
  // One question is enough this time: once accepted, the fingerprint serves for the attempt that
  // follows, where "no" led to being asked again.
  EXPECT_EQ(preguntas.size(), 1);
  EXPECT_TRUE(otras.isEmpty()) << otras.join("\n").toStdString();
  ASSERT_TRUE(LeeAjustesTls(sbs.string(), &leido));
  EXPECT_STREQ(leido.tls_huella_sha256, huella);
  ASSERT_EQ(vista_->Arbol()->topLevelItemCount(), 1);
  EXPECT_EQ(FilasArbol()[1].imagen, IMG_COMMS_BIEN);
  EXPECT_EQ(CandadoSesion(SesionExt()), Candado::Cerrado);
}

TEST_F(ArbolQt, ASilentRelayTurnsTheDeviceImageToFailed) {
  prueba::RegistraLPDF7200();
  ASSERT_NO_FATAL_FAILURE(Rele(ReleProceso::Linea::TcpPrefijo));
  ASSERT_NO_FATAL_FAILURE(AbreInstalacion(prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), dir())));
  QTreeWidgetItem* equipo = Sesion()->child(0);
  EXPECT_EQ(CTreeCtrlEnum::ImagenItem(equipo), IMG_COMMS_BIEN);

  ASSERT_TRUE(rele_->Orden("silencio 100000"));
  host().Clear();
  // The request fails because the relay no longer answers. The assertions after it check the
  // device's record and the image in the tree separately, as the second depends on the view having
  // been notified.
  EXPECT_FALSE(PedirAjustes(Equipo(), SesionExt(), false, -1));
  EXPECT_EQ(Equipo()->status_comms, COMMS_MAL);
  EXPECT_EQ(CTreeCtrlEnum::ImagenItem(equipo), IMG_COMMS_MAL);
  // The node is found by its device, whatever is selected.
  Selecciona(Sesion());
  // The state is written straight into the record, and the message that follows makes the view
  // look it up. A frozen link is expected to show the same image as a failed one.
  Equipo()->status_comms = COMMS_CONGELADA;
  platform::SendWindowMessage(vista_->handle(), WM_CAMBIO_ESTADO_COMMS, reinterpret_cast<platform::WParam>(Equipo()),
                              0);
  EXPECT_EQ(CTreeCtrlEnum::ImagenItem(equipo), IMG_COMMS_MAL);
  Equipo()->status_comms = COMMS_BIEN;
  platform::SendWindowMessage(vista_->handle(), WM_CAMBIO_ESTADO_COMMS, reinterpret_cast<platform::WParam>(Equipo()),
                              0);
  EXPECT_EQ(CTreeCtrlEnum::ImagenItem(equipo), IMG_COMMS_BIEN);
}

TEST_F(ArbolQt, DeleteAsksWhenEventsAreUnsavedAndClosesAtOnceOtherwise) {
  // Two sessions, so that closing the first can show which one remains selected before the closing
  // of the last one is tried.
  ASSERT_NO_FATAL_FAILURE(AbreLPDF7200(SES_EMULACION));
  ASSERT_NO_FATAL_FAILURE(AbreLPDF7200(SES_EMULACION));
  LOGICAL_DEVICE* ld = Equipo(0);
  ASSERT_TRUE(ld->recoge_sucesos);
  ASSERT_NE(ld->p_sucesos, nullptr);
  // Three events received, the second one saved; the session frees them.
  for (uint8_t guardado : {0, 1, 0}) {
    auto* s = new SUCESO_REG{};
    s->guardado = guardado;
    ld->p_sucesos->push_back(s);
  }

  // Delete on a settings group does nothing.
  Selecciona(Hijo(Sesion(0)->child(0), ITEM_GRP_AJUSTES));
  Tecla(Qt::Key_Delete);
  EXPECT_EQ(vista_->Arbol()->topLevelItemCount(), 2);
  EXPECT_TRUE(host().unsaved_records_requests().empty());

  // On the session: the question lists the two unsaved events; cancelled,
  // the session stays.
  Selecciona(Sesion(0));
  Tecla(Qt::Key_Delete);
  ASSERT_EQ(host().unsaved_records_requests().size(), 1u);
  const platform::UnsavedRecordsRequest pregunta = host().unsaved_records_requests()[0];
  EXPECT_EQ(pregunta.message, "Desea eliminar la sesión");
  EXPECT_EQ(pregunta.session_name, std::string(SesionExt(0)->nombre_ses));
  ASSERT_EQ(pregunta.devices.size(), 1u);
  EXPECT_EQ(pregunta.devices[0].events, 2);
  EXPECT_EQ(pregunta.devices[0].faults, 0);
  EXPECT_EQ(vista_->Arbol()->topLevelItemCount(), 2);

  // Accepted through the toolbar's button: it closes, and the right-hand
  // view is told of the session that stays selected.
  host().QueueUnsavedRecordsAnswer(IDOK);
  // Kept as a pointer because the index moves: the session at position 1 is at position 0 once the
  // first has closed.
  SESION_EXT* queda = SesionExt(1);
  derecha_.recibidos.clear();
  Selecciona(Sesion(0));
  BotonBorrar()->trigger();
  // The device went with its session, so the pointer is cleared to keep later lines from using it.
  ld = nullptr;
  ASSERT_EQ(vista_->Arbol()->topLevelItemCount(), 1);
  EXPECT_EQ(SesionExt(0), queda);
  ASSERT_FALSE(derecha_.recibidos.empty());
  EXPECT_EQ(derecha_.recibidos.back().tipo, ITEM_SESION);
  EXPECT_EQ(derecha_.recibidos.back().p_ses, queda);
  EXPECT_NE(vista_->BarraHerramientas(), nullptr);
  EXPECT_FALSE(Derecha()->isHidden());

  // Nothing unsaved: closed without a question; the last one takes the
  // toolbar and the right column with it, and the view hears of no node.
  host().Clear();
  Selecciona(Sesion(0));
  Tecla(Qt::Key_Delete);
  EXPECT_TRUE(host().unsaved_records_requests().empty());
  EXPECT_TRUE(host().boxes().empty()) << Cajas();
  EXPECT_EQ(vista_->Arbol()->topLevelItemCount(), 0);
  EXPECT_EQ(vista_->BarraHerramientas(), nullptr);
  EXPECT_TRUE(Derecha()->isHidden());
  EXPECT_EQ(derecha_.recibidos.back().tipo, -1);
  EXPECT_FALSE(vista_->SesionPresente());
  // The tree's width follows the layout, which settles when pending events are handled. The checks
  // above do not need this, since they read state that changes during the deletion itself.
  prueba::ProcesaEventos();
  EXPECT_EQ(vista_->Arbol()->width(), 0);

  // Opening one again shows the column again.
  ASSERT_NO_FATAL_FAILURE(AbreLPDF7200(SES_EMULACION));
  EXPECT_FALSE(Derecha()->isHidden());
  EXPECT_NE(vista_->BarraHerramientas(), nullptr);
}

TEST_F(ArbolQt, InsertSendsTheSettingsOnlyWithTheModificationLevel) {
  ASSERT_NO_FATAL_FAILURE(AbreLPDF7200(SES_SIMULACION));
  QTreeWidgetItem* equipo = Sesion()->child(0);
  QTreeWidgetItem* ajustes = Hijo(equipo, ITEM_GRP_AJUSTES);
  ASSERT_NE(ajustes, nullptr);

  // Below level 20: refused with the level's notice, nothing sent.
  FijaUsuarioActual(USUARIO{"Consulta", {}, NIVEL_CONSULTA});
  Selecciona(ajustes);
  // Clears the boxes from opening the session, so the single box expected below can come only from
  // the key press.
  host().Clear();
  Tecla(Qt::Key_Insert);
  EXPECT_TRUE(enviados_.empty());
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("No tiene permiso"), std::string::npos) << Cajas();

  // With it: the device's settings go; on the device node nothing.
  FijaUsuarioActual(USUARIO{"Ajustador", {}, NIVEL_MODIFICACION});
  // The settings group is still selected from before, so the changed user is the one difference
  // between this press and the refused one.
  Tecla(Qt::Key_Insert);
  EXPECT_EQ(enviados_, std::vector<LOGICAL_DEVICE*>{Equipo()});
  Selecciona(equipo);
  Tecla(Qt::Key_Insert);
  EXPECT_EQ(enviados_.size(), 1u);

  // An emulation has no device to send to.
  ASSERT_NO_FATAL_FAILURE(AbreLPDF7200(SES_EMULACION));
  Selecciona(Hijo(Sesion(1)->child(0), ITEM_GRP_AJUSTES));
  host().Clear();
  Tecla(Qt::Key_Insert);
  // The count stays at the one request made earlier, and no box appears either: an emulation is
  // passed over in silence and not refused for lack of permission.
  EXPECT_EQ(enviados_.size(), 1u);
  EXPECT_TRUE(host().boxes().empty());
}

TEST_F(ArbolQt, AnInvalidSettingDrawsItsGroupGreenEvenWhenOthersDiffer) {
  ASSERT_NO_FATAL_FAILURE(AbreLPDF7200(SES_SIMULACION));
  LOGICAL_DEVICE* ld = Equipo();
  std::vector<NODO_AJUSTE*> ajustes;
  // Gathers pointers to the settings the device really uses, so the marks set below are the ones
  // the tree reads when it draws. Two are needed, to put the two marks on different settings.
  RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
  ASSERT_GE(ajustes.size(), 2u);
  ajustes[0]->bits_diff = 1;
  ajustes[1]->bits_inv = 1;
  QTreeWidgetItem* grupo = Hijo(Sesion()->child(0), ITEM_GRP_AJUSTES);
  ASSERT_NE(grupo, nullptr);
  Selecciona(grupo);
  // The marks were changed directly in the records, so the view is asked to repaint the group. The
  // group is selected, which lets one picture show the green text together with the blue
  // background of the selection.
  platform::SendWindowMessage(vista_->handle(), WM_ARBOL_REPINTA_GRUPO, reinterpret_cast<platform::WParam>(ld->p_grp_ajs),
                              0);
  const QImage dibujo = Dibujo();
  const QRect fila = vista_->Arbol()->visualItemRect(grupo);
  bool verde = false;
  bool fondo_azul = false;
  for (int y = fila.top(); y <= fila.bottom(); ++y) {
    for (int x = fila.left(); x <= fila.right(); ++x) {
      const QColor c = dibujo.pixelColor(x, y);
      // Looks for the exact colour, so at least one pixel of the text must be fully covered.
      // Pixels blended at the edges of letters do not count, and one match in the row is enough.
      verde = verde || c == QColor(0, 255, 0);
      fondo_azul = fondo_azul || c == QColor(0, 0, 255);
    }
  }
  EXPECT_TRUE(verde);
  EXPECT_TRUE(fondo_azul);
  // The marks are taken off again so that the session closes with its settings as they were.
  ajustes[0]->bits_diff = 0;
  ajustes[1]->bits_inv = 0;
}

TEST_F(ArbolQt, TheBrandingPictureFillsAnEmptyViewAndZeroSizeDrawsNothing) {
  QImage marca(40, 20, QImage::Format_RGB32);
  marca.fill(QColor(10, 20, 30));
  vista_->FijaImagenFondo(marca);
  vista_->resize(220, 220);
  const QImage dibujo = vista_->grab().toImage();
  RECT_FONDO r;
  // The scale is the smaller of 220 / 40 = 5.5 and 220 / 20 = 11, which gives a rectangle of
  // roughly 200 by 100 around the centre. The next lines sample its middle and a point two pixels
  // above its top edge, so a picture stretched over the whole view would fail.
  ASSERT_TRUE(RectImagenFondo(220, 220, 40, 20, &r));
  EXPECT_EQ(dibujo.pixelColor(r.x + r.ancho / 2, r.y + r.alto / 2), QColor(10, 20, 30));
  EXPECT_NE(dibujo.pixelColor(r.x + r.ancho / 2, r.y - 2), QColor(10, 20, 30));
  // A view with no room paints nothing and does not fail.
  vista_->resize(0, 0);
  vista_->repaint();
}

}  // namespace

}  // namespace SETARA_ID_UNICO
