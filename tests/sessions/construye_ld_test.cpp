// The device models of a session built from the sample profiles through the
// session manager's real questions, as an emulated session builds them: the
// trees hold the profile's elements and the configuration's user groups in
// their places, the record is complete, and everything is freed again (the
// sanitizers see no leak). Small profiles written here give the edge cases;
// a failed allocation at any point of a build leaves nothing behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/LineaComandos.h"
#include "core/usuarios.h"
#include "model/construye_ld.h"
#include "model/lista_elementos.h"
#include "model/preguntas_gestor.h"
#include "model/registros.h"
#include "model/sesiones_ui.h"
#include "profiles/cabecera_perfil.h"
#include "profiles/fichero_cfg.h"
#include "profiles/handles_perfil.h"
#include "profiles/perfil_procome.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"
#include "sessions/preguntas_dispositivo.h"
#include "sessions/gestor_interno.h"
#include "profiles/gestor_procome.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/support/linea_estado_cursores.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

const std::string kDatos = SETARA_DIR_DATOS;
const std::string kPerfiles = kDatos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";
const std::string kConfigs = kDatos + "/configs/";

class ConstruyeLD : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
  }
  void TearDown() override {
    FijaFalloAsignacionConstruccion(0);
    FijaLineaComandosPrograma(nullptr);
    FijaUsuarioActual(USUARIO());
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    FijaFachadaPerfilP30({});
    FijaConexionP30({});
    PruebaConEntorno::TearDown();
  }
  // The boxes shown since the last call.
  std::vector<std::string> Cajas() {
    std::vector<std::string> t = TextosCajas();
    host().Clear();
    return t;
  }
  // A profile written into the test's folder.
  std::string Perfil(const std::string& nombre, const std::string& texto) {
    const std::string path = (dir() / (nombre + ".prp")).string();
    prueba::EscribeFichero(path, texto);
    return path;
  }
};

int Cuenta(const std::vector<std::string>& cajas, const std::string& texto) {
  return static_cast<int>(std::count_if(cajas.begin(), cajas.end(), [&texto](const std::string& c) {
    return c.find(texto) != std::string::npos;
  }));
}

// The failed assertions among the boxes, by their text.
std::vector<std::string> Aserciones(const std::vector<std::string>& cajas) {
  std::vector<std::string> a;
  const std::string marca = "Aserción fallida: ";
  for (const std::string& c : cajas) {
    const std::size_t i = c.find(marca);
    if (i != std::string::npos) a.push_back(c.substr(i + marca.size()));
  }
  return a;
}

// The reports a build makes because the device's entry has no protocol
// object that answers: the facade's own ("FALSE"), and the checks of what
// the object would know (its tabulated data).
int SinObjeto(const std::vector<std::string>& cajas) {
  return static_cast<int>(std::count_if(cajas.begin(), cajas.end(), [](const std::string& c) {
    return c.find("Aserción fallida: FALSE") != std::string::npos &&
           (c.find("protocol/Procome30.cpp") != std::string::npos ||
            c.find("model/consistencia.cpp") != std::string::npos);
  }));
}

// ---- trees as {kind, acronym} in pre-order

using Elementos = std::vector<std::pair<int32_t, std::string>>;

const char* Acro(const GRUPO_AJUSTES* g) {
  return g->acro_agr_ajs;
}
const char* Acro(const GRUPO_ESTADO* g) {
  return g->acro_agr_est;
}
const char* Acro(const GRUPO_ACCIONES* g) {
  return g->acro_agr_acs;
}
const char* AcroHoja(int32_t tipo, const void* p) {
  switch (tipo) {
    case D_AJUSTE:
      return static_cast<const NODO_AJUSTE*>(p)->acro_aju;
    case D_ESTADO:
      return static_cast<const NODO_ESTADO*>(p)->acro_est;
    default:
      return static_cast<const NODO_ACCION*>(p)->acro_acc;
  }
}
int32_t Hijos(const GRUPO_AJUSTES* g) {
  return g->num_elems_agr_aju;
}
int32_t Hijos(const GRUPO_ESTADO* g) {
  return g->num_elems_agr_est;
}
int32_t Hijos(const GRUPO_ACCIONES* g) {
  return g->num_elems_agr_acs;
}
int32_t Nivel(int32_t tipo, const void* p) {
  switch (tipo) {
    case D_AJUSTE:
      return static_cast<const NODO_AJUSTE*>(p)->nivel;
    case D_ESTADO:
      return static_cast<const NODO_ESTADO*>(p)->nivel;
    default:
      return static_cast<const NODO_ACCION*>(p)->nivel;
  }
}

// A device group's elements; the user groups (grupo_usuario) apart, each as
// its own list, when usuarios is given.
template <class G>
void Recorre(const G* g, int32_t tipo_grupo, Elementos& salida, std::vector<Elementos>* usuarios, int32_t nivel,
             std::string* fallos) {
  salida.push_back({tipo_grupo, Acro(g)});
  if (g->nivel != nivel) *fallos += std::string(Acro(g)) + " nivel " + std::to_string(g->nivel) + "\n";
  for (int32_t i = 0; i < Hijos(g); ++i) {
    const ELEM_AGR& h = g->hijos[i];
    if (h.tipo == tipo_grupo) {
      const G* hijo = static_cast<const G*>(h.p);
      if (hijo->p_padre != g) *fallos += std::string(Acro(hijo)) + " padre\n";
      if (usuarios != nullptr && hijo->grupo_usuario) {
        usuarios->emplace_back();
        Recorre(hijo, tipo_grupo, usuarios->back(), nullptr, nivel + 1, fallos);
      } else {
        Recorre(hijo, tipo_grupo, salida, usuarios, nivel + 1, fallos);
      }
    } else {
      salida.push_back({h.tipo, AcroHoja(h.tipo, h.p)});
      if (Nivel(h.tipo, h.p) != nivel + 1) *fallos += std::string(AcroHoja(h.tipo, h.p)) + " nivel\n";
    }
  }
}

// A profile group's elements.
template <class G>
void RecorrePrc(const G* g, int32_t tipo_grupo, Elementos& salida) {
  salida.push_back({tipo_grupo, g->acro});
  for (int32_t i = 0; i < g->num_elems; ++i) {
    const ELEM_AGR& e = g->p_elems[i];
    if (e.tipo == tipo_grupo) {
      RecorrePrc(static_cast<const G*>(e.p), tipo_grupo, salida);
    } else if (e.tipo == D_AJUSTE_PRC) {
      salida.push_back({e.tipo, static_cast<const AJUSTE_PRC*>(e.p)->acro_aju});
    } else if (e.tipo == D_ESTADO_PRC) {
      salida.push_back({e.tipo, static_cast<const ESTADO_PRC*>(e.p)->acro});
    } else {
      salida.push_back({e.tipo, static_cast<const ACCION_PRC*>(e.p)->acro});
    }
  }
}

template <class G>
Elementos DelPerfil(const G* raiz, int32_t tipo_grupo) {
  Elementos e;
  if (raiz != nullptr) RecorrePrc(raiz, tipo_grupo, e);
  return e;
}

// The acronym of the group a user group hangs from.
template <class G>
std::string Padre(G* raiz, const char* acro) {
  int32_t tipo = -1;
  const void* p = nullptr;
  if constexpr (std::is_same_v<G, GRUPO_AJUSTES>) p = BuscaElemAgrAju(acro, raiz, &tipo);
  if constexpr (std::is_same_v<G, GRUPO_ESTADO>) p = BuscaElemAgrEst(acro, raiz, &tipo);
  if constexpr (std::is_same_v<G, GRUPO_ACCIONES>) p = BuscaElemAgrAcc(acro, raiz, &tipo, 0);
  if (p == nullptr) return "(ausente)";
  const G* padre = static_cast<const G*>(p)->p_padre;
  return padre != nullptr ? Acro(padre) : "(raiz)";
}

// Whether the profile tree has a group of that acronym.
bool TieneGrupo(const Elementos& perfil, int32_t tipo_grupo, const std::string& acro) {
  return std::find(perfil.begin(), perfil.end(), std::make_pair(tipo_grupo, acro)) != perfil.end();
}

struct Muestra {
  std::string perfil;
  std::string configuracion;  // empty: alone
  // Boxes the sample's data cause, besides the protocol object's report.
  std::map<std::string, int> cajas;
};

std::vector<Muestra> Muestras() {
  std::vector<std::string> perfiles;
  for (const auto& e : fs::directory_iterator(kPerfiles)) {
    if (e.path().extension() == ".prp") perfiles.push_back(e.path().string());
  }
  std::sort(perfiles.begin(), perfiles.end());
  perfiles.push_back(kDatos + "/bench/LPDF9900.prp");
  std::vector<Muestra> m;
  for (const std::string& p : perfiles) {
    m.push_back({p, "", {}});
    const std::string cfg = kConfigs + "CFG_" + fs::path(p).stem().string() + ".cfp";
    if (fs::exists(cfg)) m.push_back({p, cfg, {}});
  }
  for (Muestra& x : m) {
    // A device with synchrophasors asks for their configuration as it is
    // built, which the test's user may not.
    if (x.perfil.find("LPDF7300") != std::string::npos) {
      x.cajas["No tiene permiso para realizar esta operación."] = 1;
    }
  }
  return m;
}

TEST_F(ConstruyeLD, EverySampleBuildsWholeAloneAndWithItsConfiguration) {
  const std::vector<Muestra> muestras = Muestras();
  ASSERT_GE(muestras.size(), 15u);
  for (const Muestra& m : muestras) {
    SCOPED_TRACE(m.perfil + " + " + m.configuracion);
    prueba::SesionEmulada s({{7, m.perfil, m.configuracion}});
    ASSERT_TRUE(s.Construye());
    ASSERT_EQ(s.lds().size(), 1u);
    LOGICAL_DEVICE* ld = s.ld();
    const auto* cab = static_cast<const CAB_61850*>(
        BuscaBloquePerfil(static_cast<LISTA_BLOQUES_PRC*>(s.equipos()[0]->p_list_BP), "61850"));
    ASSERT_NE(cab, nullptr);

    // The only assertions are the answers of a device without protocol
    // object.
    const std::vector<std::string> cajas = Cajas();
    EXPECT_GE(Cuenta(cajas, "protocol/Procome30.cpp"), 1);
    EXPECT_EQ(Cuenta(cajas, "Aserción fallida: FALSE"), SinObjeto(cajas)) << testing::PrintToString(cajas);
    int esperadas = SinObjeto(cajas);
    for (const auto& [texto, n] : m.cajas) {
      EXPECT_EQ(Cuenta(cajas, texto), n) << texto;
      esperadas += n;
    }
    EXPECT_EQ(static_cast<int>(cajas.size()), esperadas) << testing::PrintToString(cajas);

    // Identity and state.
    EXPECT_EQ(std::string(ld->clave_LD), s.equipos()[0]->nombre);
    EXPECT_EQ(std::string(ld->nombre), "007-" + std::string(cab->nombre));
    EXPECT_EQ(std::string(ld->ident_cabecera), cab->identificador);
    EXPECT_EQ(std::string(ld->ident_equipo), s.equipos()[0]->identificador);
    EXPECT_EQ(ld->p_ses, &s.ext());
    EXPECT_EQ(ld->status_comms, COMMS_EMULA);
    EXPECT_EQ(ld->n_tablas, std::max(cab->n_tablas, 1));
    EXPECT_EQ(ld->recoge_sucesos, cab->con_sucesos != 0);
    EXPECT_EQ(ld->p_sucesos != nullptr, cab->con_sucesos != 0);
    EXPECT_EQ(ld->p_faltas != nullptr, cab->con_faltas != 0);
    EXPECT_EQ(ld->p_historicos != nullptr, cab->con_historicos != 0);
    EXPECT_EQ(ld->p_oscilos != nullptr, cab->con_oscilos != 0 || cab->envia_oscilos != 0);
    EXPECT_EQ(ld->sf.p_sf != nullptr, cab->con_sincrofasores != 0);
    EXPECT_EQ(ld->n_datos_tabulados, cab->num_datos_tabulados);
    EXPECT_EQ(ld->n_tipos_sucesos, cab->n_tipos_sucesos);
    EXPECT_EQ(ld->hay_cfp_actual, !m.configuracion.empty());
    EXPECT_EQ(ld->hay_cfp_cpt_nuevo, !m.configuracion.empty());
    if (!m.configuracion.empty()) {
      const std::string base = m.configuracion.substr(0, m.configuracion.size() - 4);
      EXPECT_EQ(std::string(ld->path_cfp_compilado), base + ".cmp");
      EXPECT_EQ(std::string(ld->config_actual.identificador), "CFG_" + fs::path(m.perfil).stem().string());
      EXPECT_STREQ(ld->config_nueva.version, ld->config_actual.version);
    }
    ASSERT_NE(ld->p_acc_tabla_activa, nullptr);
    EXPECT_EQ(ld->p_acc_tabla_activa->tipo_acc, A_TABLA_ACTIVA);
    // The synoptic beside the profile; the configuration's texts.
    EXPECT_EQ(ld->hay_sinoptico, fs::exists(fs::path(m.perfil).replace_extension(".S00")));
    EXPECT_EQ(ld->p_sinop != nullptr, ld->hay_sinoptico);
    EXPECT_EQ(ld->p_traductor != nullptr, !m.configuracion.empty());

    // The trees: the profile's elements in its order, the user groups
    // apart; every level and parent right.
    std::string fallos;
    Elementos ajustes, estado, acciones;
    std::vector<Elementos> usr_ajustes, usr_estado, usr_acciones;
    ASSERT_EQ(ld->p_grp_ajs != nullptr, cab->p_raiz_ajustes != nullptr);
    ASSERT_EQ(ld->p_grp_est != nullptr, cab->p_raiz_estado != nullptr);
    ASSERT_EQ(ld->p_grp_acs != nullptr, cab->p_raiz_acciones != nullptr);
    if (ld->p_grp_ajs != nullptr) Recorre(ld->p_grp_ajs, D_GRUPO_AJUSTES, ajustes, &usr_ajustes, 0, &fallos);
    if (ld->p_grp_est != nullptr) Recorre(ld->p_grp_est, D_GRUPO_ESTADO, estado, &usr_estado, 0, &fallos);
    if (ld->p_grp_acs != nullptr) Recorre(ld->p_grp_acs, D_GRUPO_ACCIONES, acciones, &usr_acciones, 0, &fallos);
    EXPECT_EQ(fallos, "");
    const Elementos perfil_ajustes = DelPerfil(cab->p_raiz_ajustes, D_GRUPO_AJUSTES_PRC);
    const Elementos perfil_estado = DelPerfil(cab->p_raiz_estado, D_GRUPO_ESTADO_PRC);
    const Elementos perfil_acciones = DelPerfil(cab->p_raiz_acciones, D_GRUPO_ACCIONES_PRC);
    EXPECT_EQ(ajustes, perfil_ajustes);
    EXPECT_EQ(estado, perfil_estado);
    EXPECT_EQ(acciones, perfil_acciones);

    // The configuration's user groups, each whole in its place: under its
    // path, settings and status falling back to the root; actions only
    // under "ACS".
    FicheroCfg cfp(LeeFicheroCfg(m.configuracion.empty() ? nullptr : m.configuracion.c_str(), ld->con_fileset));
    ASSERT_TRUE(cfp);
    Cajas();
    struct Usuario {
      Elementos esperado;
      std::string padre;
    };
    std::vector<Usuario> esperados_ajustes, esperados_estado, esperados_acciones;
    const auto raiz_o = [](const Elementos& perfil, int32_t tipo, const std::string& path) {
      return TieneGrupo(perfil, tipo, path) ? path : perfil.front().second;
    };
    const std::pair<GRUPO_ESTADO_PRC*, const char*> estados[] = {{cfp->p_grp_est_1, "EST\\MEDS"},
                                                                 {cfp->p_grp_est_2, "EST\\UNIDS"}};
    for (const auto& [g, path] : estados) {
      if (g == nullptr || g->num_elems <= 0 || perfil_estado.empty()) continue;
      esperados_estado.push_back({DelPerfil(g, D_GRUPO_ESTADO_PRC), raiz_o(perfil_estado, D_GRUPO_ESTADO, path)});
    }
    const std::pair<GRUPO_AJUSTES_PRC*, const char*> grupos_ajustes[] = {
        {cfp->p_grp_ajs_1, "AJS\\AJSREGS\\ASUCS\\MSUC"},
        {cfp->p_grp_ajs_3, "AJS\\COMS\\PROTOCOL\\SYSLOG\\MSOE"},
        {cfp->p_grp_ajs_4, "AJS\\COMS\\PROTOCOL\\SYSLOG\\MFCLT"},
        {cfp->p_grp_ajs_5, "AJS\\COMS\\PROTOCOL\\SYSLOG\\MSVRT"},
        {cfp->p_grp_ajs_2, "AJS"}};
    for (const auto& [g, path] : grupos_ajustes) {
      if (g == nullptr || g->num_elems <= 0 || perfil_ajustes.empty()) continue;
      esperados_ajustes.push_back(
          {DelPerfil(g, D_GRUPO_AJUSTES_PRC), raiz_o(perfil_ajustes, D_GRUPO_AJUSTES, path)});
    }
    for (const GRUPO_ACCIONES_PRC* g : {cfp->p_grp_acs_1, cfp->p_grp_acs_2}) {
      if (g == nullptr || g->num_elems <= 0 || !TieneGrupo(perfil_acciones, D_GRUPO_ACCIONES, "ACS")) continue;
      esperados_acciones.push_back({DelPerfil(g, D_GRUPO_ACCIONES_PRC), "ACS"});
    }
    const auto compara = [](const std::vector<Usuario>& esperados, const std::vector<Elementos>& hechos, auto* raiz) {
      ASSERT_EQ(hechos.size(), esperados.size());
      for (const Usuario& u : esperados) {
        SCOPED_TRACE(u.esperado.front().second);
        EXPECT_NE(std::find(hechos.begin(), hechos.end(), u.esperado), hechos.end());
        EXPECT_EQ(Padre(raiz, u.esperado.front().second.c_str()), u.padre);
      }
    };
    compara(esperados_ajustes, usr_ajustes, ld->p_grp_ajs);
    compara(esperados_estado, usr_estado, ld->p_grp_est);
    compara(esperados_acciones, usr_acciones, ld->p_grp_acs);
    if (!m.configuracion.empty()) {
      EXPECT_GT(esperados_ajustes.size() + esperados_estado.size() + esperados_acciones.size(), 0u);
    }

    // The root lists hold every element, user groups included.
    const auto total = [](const Elementos& e, const std::vector<Elementos>& u) {
      std::size_t n = e.size();
      for (const Elementos& x : u) n += x.size();
      return static_cast<int32_t>(n);
    };
    if (ld->p_grp_ajs != nullptr) {
      EXPECT_TRUE(ld->p_grp_ajs->grupo_inicializado);
      EXPECT_EQ(ld->p_grp_ajs->lista.num_elems, total(ajustes, usr_ajustes));
    }
    if (ld->p_grp_est != nullptr) {
      EXPECT_EQ(ld->p_grp_est->lista.num_elems, total(estado, usr_estado));
    }
    if (ld->p_grp_acs != nullptr) {
      EXPECT_EQ(ld->p_grp_acs->lista.num_elems, total(acciones, usr_acciones));
    }
    s.Libera();
    EXPECT_TRUE(Cajas().empty());
  }
}

// A profile of one device, with the trees and resources given.
std::string TextoPerfil(const std::string& modelo, const std::string& arboles, const std::string& recursos) {
  return "[{61850.1]\n" + modelo + ",1," + modelo + "0A0B0C0D\n" + arboles +
         "CONSUCESOS,Sucesos\nSINFALTAS\n0,0\nSINTIPOSUCESOS\nSINTIPOSENIALES\nSINHISTORICOS\nSINOSCILOS\n"
         "SINCONFIGURACION\nSINCURVADEUSUARIO\n[}61850]\n[{CFG_RECURSOS]\n" +
         recursos + "[}CFG_RECURSOS]\n";
}

const std::string kEstadoYAjustes =
    "GRUPOESTADO,EST,Estado,0,1\n"
    "  GRUPOESTADO,EST\\G,Grupo,0,1\n"
    "    ESTADO,E1,Disparo,,0,50,10,11\n"
    "GRUPOAJUSTES,AJS,Ajustes,1\n"
    "  GRUPOAJUSTES,AJS\\F,Funcion,1\n"
    "    AJUSTE,A1,Habilitacion,,1,0,No,Si,0\n";
const std::string kSinRecursos = "0\n0\n0,0\n0,0\n0\n";
const std::string kSinAcciones = "SINACCIONES,\n";

// Without an active-table action of its own a device still has one: apart
// from the trees, acronym "IAJSNRELEP30", table 0, no CID link; freed with
// the device.
TEST_F(ConstruyeLD, AProfileWithoutActiveTableActionGetsAStandAloneOne) {
  const struct {
    const char* nombre;
    std::string acciones;
  } casos[] = {
      {"sin arbol", "SINACCIONES,\n"},
      {"otras acciones", "GRUPOACCIONES,ACC,Acciones,0,1\n  ACCION,REP,70,ECO_REP,Reposicion,,0,Repuestos,Activos\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string p = Perfil("LPDF0001", TextoPerfil("LPDF0001", kEstadoYAjustes + c.acciones, kSinRecursos));
    prueba::SesionEmulada s({{1, p, ""}});
    ASSERT_TRUE(s.Construye());
    const NODO_ACCION* a = s.ld()->p_acc_tabla_activa;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tipo_acc, A_TABLA_ACTIVA);
    EXPECT_EQ(a->p_padre, nullptr);
    EXPECT_EQ(a->p_LD, nullptr);
    EXPECT_STREQ(a->acro_acc, "");
    const ADIC_ATABLAACTIVA* t = a->inf_adic.p_adic_ATablaActiva;
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->cab.acro, "IAJSNRELEP30");
    EXPECT_STREQ(t->cab.texto, "[texto_tabla_activa_ficticio]");
    EXPECT_STREQ(t->cab.unidades, "[unids_t_act_fic]");
    EXPECT_EQ(t->eco_rele, 0);
    EXPECT_EQ(t->eco_PC, 0);
    EXPECT_EQ(t->p_cid_tk, nullptr);
    EXPECT_EQ(s.ld()->p_grp_acs == nullptr, std::string(c.nombre) == "sin arbol");
    EXPECT_EQ(Aserciones(Cajas()), std::vector<std::string>{"FALSE"});
  }
  // A profile with one keeps its own.
  prueba::SesionEmulada s({{1, kPerfiles + "PUQ50000.prp", ""}});
  ASSERT_TRUE(s.Construye());
  EXPECT_STREQ(s.ld()->p_acc_tabla_activa->acro_acc, "TABLA_ACTIVA");
  EXPECT_EQ(s.ld()->p_acc_tabla_activa->p_padre, s.ld()->p_grp_acs);
}

// HAZ and PUQ devices get a selection row per signal and then per
// magnitude; one without either is reported and gets an empty table; other
// kinds get none.
TEST_F(ConstruyeLD, SelectionTableOfHazAndPuqDevices) {
  const std::string vacio = Perfil("PUQ00001", TextoPerfil("PUQ00001", kEstadoYAjustes + kSinAcciones, kSinRecursos));
  const std::string haz = Perfil("WUD00001", TextoPerfil("WUD00001", kEstadoYAjustes + kSinAcciones, kSinRecursos));
  const struct {
    std::string perfil;
    int32_t tipo;
    bool aviso;  // "pLD->num_s_m != 0"
  } casos[] = {
      {vacio, TIPO_PUQ, true},
      {haz, TIPO_HAZ, true},
      {kPerfiles + "LPDF7200.prp", TIPO_SEF, false},
      {kPerfiles + "AKVE3000.prp", TIPO_KVE, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.perfil);
    prueba::SesionEmulada s({{1, c.perfil, ""}});
    ASSERT_TRUE(s.Construye());
    EXPECT_EQ(s.ld()->tipo_equipo, c.tipo);
    EXPECT_EQ(s.ld()->num_s_m, 0);
    EXPECT_EQ(s.ld()->p_s_m, nullptr);
    EXPECT_FALSE(s.ld()->muestra_seniales);
    const std::vector<std::string> a = Aserciones(Cajas());
    EXPECT_EQ(std::count(a.begin(), a.end(), "pLD->num_s_m != 0"), c.aviso ? 1 : 0);
  }

  prueba::SesionEmulada s({{1, kPerfiles + "PUQ50000.prp", ""}});
  ASSERT_TRUE(s.Construye());
  LOGICAL_DEVICE* ld = s.ld();
  ASSERT_GT(ld->n_rec_sens, 0);
  ASSERT_GT(ld->n_rec_mags, 0);
  ASSERT_EQ(ld->num_s_m, ld->n_rec_sens + ld->n_rec_mags);
  EXPECT_EQ(ld->campo_orden_s_m, 1);
  EXPECT_TRUE(ld->orden_ascendente_s_m);
  EXPECT_FALSE(ld->muestra_seniales);  // an emulation
  for (int32_t k = 0; k < ld->num_s_m; ++k) {
    SCOPED_TRACE(k);
    const FILA_SENIAL& f = ld->p_s_m[k];
    const bool senial = k < ld->n_rec_sens;
    EXPECT_EQ(f.tipo, senial ? 0 : 1);
    EXPECT_EQ(f.ind_sen_o_mag, senial ? k : k - ld->n_rec_sens);
    EXPECT_EQ(f.num_univ, senial ? ld->p_rec_sens[k].num_sen_univ : ld->p_rec_mags[f.ind_sen_o_mag].num_univ);
    EXPECT_EQ(f.num_part, senial ? ld->p_rec_sens[k].num_sen_part : ld->p_rec_mags[f.ind_sen_o_mag].num_part);
    EXPECT_EQ(f.estado, 0);
    EXPECT_EQ(f.fecha_cambio, 0);
    if (f.ind_estado == -1) {
      // No status element shows it: the emulation's setting name.
      EXPECT_STREQ(f.acronimo, "*****");
    } else {
      const ELEM_AGR e = ObtenElemAgrEst(ld->p_grp_est, f.ind_estado);
      ASSERT_EQ(e.tipo, D_ESTADO);
      EXPECT_STREQ(f.acronimo, static_cast<NODO_ESTADO*>(e.p)->acro_est);
    }
  }
  Cajas();

  // Rows tied to the first status element that shows each: the signal by
  // num_senial_SD, the magnitude by num_senial_SA; its acronym and unit.
  std::vector<NODO_ESTADO*> estados;
  for (int32_t i = 0; i < ld->p_grp_est->lista.num_elems; ++i) {
    if (ld->p_grp_est->lista.p_elems[i].tipo == D_ESTADO) {
      estados.push_back(static_cast<NODO_ESTADO*>(ld->p_grp_est->lista.p_elems[i].p));
    }
  }
  ASSERT_GE(estados.size(), 3u);
  for (NODO_ESTADO* e : estados) e->num_senial_SA = e->num_senial_SD = -1;
  estados[0]->num_senial_SD = ld->p_rec_sens[1].num_sen_univ;
  estados[1]->num_senial_SA = ld->p_rec_mags[0].num_univ;
  estados[2]->num_senial_SD = ld->p_rec_sens[1].num_sen_univ;  // a second: the first wins
  std::snprintf(estados[1]->acro_Unids_data_est, sizeof estados[1]->acro_Unids_data_est, "%s", "kV");
  std::free(ld->p_s_m);
  ld->p_s_m = nullptr;
  ASSERT_TRUE(ConstruyeTablaSeleccion(ld, &s.sesion(), 0));
  const auto indice = [ld](const NODO_ESTADO* e) {
    for (int32_t i = 0; i < ld->p_grp_est->lista.num_elems; ++i) {
      if (ld->p_grp_est->lista.p_elems[i].p == e) return i;
    }
    return -2;
  };
  const FILA_SENIAL& sen = ld->p_s_m[1];
  EXPECT_EQ(sen.ind_estado, indice(estados[0]));
  EXPECT_STREQ(sen.acronimo, estados[0]->acro_est);
  const FILA_SENIAL& mag = ld->p_s_m[ld->n_rec_sens];
  EXPECT_EQ(mag.ind_estado, indice(estados[1]));
  EXPECT_STREQ(mag.acronimo, estados[1]->acro_est);
  EXPECT_STREQ(mag.unidades, "kV");
  EXPECT_EQ(mag.valores_mag[0], ld->p_rec_mags[0].tipo_mag);
  EXPECT_EQ(mag.valores_mag[1], ld->p_rec_mags[0].num_decs);
  EXPECT_EQ(ld->p_s_m[0].ind_estado, -1);
  EXPECT_STREQ(ld->p_s_m[0].acronimo, "*****");
}

// Signals are offered to the user in simulations, and in live sessions only
// when the opener asks (modo 1).
TEST_F(ConstruyeLD, SignalsAreShownInSimulationsAndInLiveSessionsOpenedForThem) {
  const struct {
    TIPO_SESION tipo;
    int32_t modo;
    bool muestra;
  } casos[] = {
      {SES_SIMULACION, 0, true}, {SES_PROCOME30, 0, false}, {SES_PROCOME30, 1, true}, {SES_EMULACION, 1, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.tipo) + " modo " + std::to_string(c.modo));
    prueba::SesionEmulada s({{1, kPerfiles + "PUQ50000.prp", ""}}, c.tipo);
    ASSERT_TRUE(s.Construye(c.modo));
    EXPECT_EQ(s.ld()->muestra_seniales, c.muestra);
    EXPECT_EQ(s.ld()->status_comms, c.tipo == SES_EMULACION ? COMMS_EMULA : COMMS_BIEN);
    Cajas();
  }
}

// The batch measurement command fills no option list from the device's
// magnitudes and signals: those settings keep the profile's own options.
TEST_F(ConstruyeLD, GetmeasFillsNoMagnitudeOrSignalOptions) {
  CLineaComandos linea;
  linea.SetComando("GETMEAS");
  FijaLineaComandosPrograma(&linea);
  prueba::SesionEmulada s({{1, kPerfiles + "PUQ50000.prp", ""}});
  ASSERT_TRUE(s.Construye());
  const auto* cab = static_cast<const CAB_61850*>(
      BuscaBloquePerfil(static_cast<LISTA_BLOQUES_PRC*>(s.equipos()[0]->p_list_BP), "61850"));
  int vistos = 0;
  for (int32_t i = 0; i < s.ld()->p_grp_ajs->lista.num_elems; ++i) {
    const ELEM_AGR& e = s.ld()->p_grp_ajs->lista.p_elems[i];
    if (e.tipo != D_AJUSTE) continue;
    const auto* a = static_cast<const NODO_AJUSTE*>(e.p);
    const AJUSTE_PRC* prc = prueba::BuscaAjustePrc(cab, a->acro_aju);
    ASSERT_NE(prc, nullptr);
    if (a->tipo_aj == DDWORDENUM_MED) {
      EXPECT_EQ(a->inf_adic.p_adic_dword_enum_Med->num_ops, prc->inf_adic.p_adic_enum_Med->num_ops);
      ++vistos;
    } else if (a->tipo_aj == DDWORDENUM_SEN) {
      EXPECT_EQ(a->inf_adic.p_adic_dword_enum_Sen->num_ops, prc->inf_adic.p_adic_enum_Sen->num_ops);
      ++vistos;
    }
  }
  EXPECT_EQ(vistos, 2);
}

// What the build asks of the session manager besides the profile, for each
// session kind: the session's texts, the name of a setting by number, the
// resource bases; the protocol object gets the record.
TEST_F(ConstruyeLD, TheSessionManagersOtherAnswersForEveryKind) {
  prueba::SesionEmulada s({{1, kPerfiles + "PUQ50000.prp", ""}});
  SESION_INT& ses = s.sesion();
  const char* clave = s.equipos()[0]->nombre;
  char texto[8];
  GetDeviceNombreSesion(texto, sizeof texto, &ses);
  EXPECT_STREQ(texto, "Emulada");
  char largo[1024];
  GetDeviceDescripcionSesion(largo, sizeof largo, &ses);
  EXPECT_STREQ(largo, "Sin línea");

  // The setting's name: the protocol object's for simulations and live
  // sessions (none here: reported, the text left), "*****" for emulations.
  const struct {
    TIPO_SESION tipo;
    const char* texto;
    int informes;
  } casos[] = {{SES_SIMULACION, "previo", 1},
               {SES_PROCOME30, "previo", 1},
               {SES_EMULACION, "*****", 0},
               {static_cast<TIPO_SESION>(3), "previo", 0}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tipo);
    ses.tipo = c.tipo;
    char nombre[16] = "previo";
    GetDeviceNombreAjuste(nombre, sizeof nombre, 257, clave, &ses);
    EXPECT_STREQ(nombre, c.texto);
    EXPECT_EQ(static_cast<int>(Aserciones(Cajas()).size()), c.informes);
  }
  ses.tipo = SES_EMULACION;

  LOGICAL_DEVICE* ld = CreaLD();
  std::snprintf(ld->clave_LD, sizeof ld->clave_LD, "%.31s", clave);
  ld->dir_com_sens = ld->dir_com_mags = -1;
  GetDeviceContadoresRecursos(ld, &ses);
  EXPECT_EQ(ld->dir_com_sens, 0);  // the sample's four numbers are 0
  EXPECT_EQ(ld->dir_com_mags, 0);

  // Without a protocol object the record cannot be given (reported); with
  // one it is; a key of no entry reaches no object.
  GetDeviceAsignaLD(ld, clave, &ses);
  EXPECT_EQ(Aserciones(Cajas()), std::vector<std::string>{"FALSE"});
  CProtocoloP30 objeto;
  s.equipos()[0]->p_protocolo = &objeto;
  GetDeviceAsignaLD(ld, clave, &ses);
  EXPECT_EQ(objeto.LD(), ld);
  GetDeviceAsignaLD(nullptr, "009.X", &ses);
  EXPECT_EQ(objeto.LD(), ld);
  EXPECT_EQ(Aserciones(Cajas()), std::vector<std::string>{"FALSE"});
  s.equipos()[0]->p_protocolo = nullptr;
  LiberaLD(ld);
}

// Devices come in the session's order, named by their keys; the session's
// name and description are copied.
TEST_F(ConstruyeLD, DevicesFollowTheSessionsOrder) {
  prueba::SesionEmulada s({{3, kPerfiles + "PUQ50000.prp", ""},
                           {1, kPerfiles + "PDVF1000.prp", kConfigs + "CFG_PDVF1000.cfp"},
                           {2, kPerfiles + "PUQ50000.prp", kConfigs + "CFG_PUQ50000.cfp"}});
  ASSERT_TRUE(s.Construye());
  ASSERT_EQ(s.lds().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(s.ld(i)->clave_LD, s.equipos()[i]->nombre);
    EXPECT_EQ(s.ld(i)->p_ses, &s.ext());
  }
  EXPECT_STREQ(s.ld(0)->nombre, "003-PUQ50000");
  EXPECT_FALSE(s.ld(0)->hay_cfp_actual);
  EXPECT_TRUE(s.ld(2)->hay_cfp_actual);
  EXPECT_STREQ(s.ext().nombre_ses, "Emulada");
  EXPECT_STREQ(s.ext().descripcion_ses, "Sin línea");
  const std::vector<std::string> cajas = Cajas();
  // Three for the model's questions, two for the halves of PDVF1000's phasor.
  EXPECT_EQ(Cuenta(cajas, "protocol/Procome30.cpp"), 5) << testing::PrintToString(cajas);
  EXPECT_EQ(static_cast<int>(cajas.size()), SinObjeto(cajas)) << testing::PrintToString(cajas);
}

// Modular devices lose the branches of absent card positions, except in an
// emulation, where nothing says which cards are fitted; the settings list
// rebuilt after the pruning keeps the configuration's user groups as such.
TEST_F(ConstruyeLD, ModularDevicesArePrunedOutsideEmulations) {
  // The sample configuration with a settings user group.
  const std::string con_ajustes = (dir() / "CFG_RQMA4000.cfp").string();
  prueba::EscribeFichero(con_ajustes, prueba::LeeFichero(kConfigs + "CFG_RQMA4000.cfp") +
                                          "\r\n[{AJUSTES_61850]\r\nGRUPOAJUSTES,AJS\\USR,Ajustes de usuario,1\r\n"
                                          "  AJUSTE,USR_LIMITE,Limite,A,1,3,0,100,0.01,10\r\n[}AJUSTES_61850]\r\n");
  for (const std::string& cfg : {std::string(), con_ajustes}) {
    SCOPED_TRACE(cfg);
    std::map<TIPO_SESION, int32_t> elementos;
    std::map<TIPO_SESION, int32_t> de_usuario;
    for (TIPO_SESION tipo : {SES_EMULACION, SES_SIMULACION}) {
      prueba::SesionEmulada s({{1, kPerfiles + "RQMA4000.prp", cfg}}, tipo);
      ASSERT_TRUE(s.Construye());
      ASSERT_EQ(s.ld()->tipo_equipo, TIPO_XUM);
      const GRUPO_AJUSTES* raiz = s.ld()->p_grp_ajs;
      EXPECT_TRUE(raiz->grupo_inicializado);
      elementos[tipo] = raiz->lista.num_elems;
      for (int32_t i = 0; i < raiz->lista.num_elems; ++i) {
        const ELEM_AGR& e = raiz->lista.p_elems[i];
        if (e.tipo == D_GRUPO_AJUSTES && static_cast<const GRUPO_AJUSTES*>(e.p)->grupo_usuario) ++de_usuario[tipo];
      }
      const auto* cab = static_cast<const CAB_61850*>(
          BuscaBloquePerfil(static_cast<LISTA_BLOQUES_PRC*>(s.equipos()[0]->p_list_BP), "61850"));
      if (tipo == SES_EMULACION && cfg.empty()) {
        EXPECT_EQ(elementos[tipo], static_cast<int32_t>(DelPerfil(cab->p_raiz_ajustes, D_GRUPO_AJUSTES_PRC).size()));
      }
      Cajas();
    }
    EXPECT_LT(elementos[SES_SIMULACION], elementos[SES_EMULACION]);
    EXPECT_EQ(de_usuario[SES_SIMULACION], de_usuario[SES_EMULACION]);
    EXPECT_EQ(de_usuario[SES_EMULACION] > 0, !cfg.empty());
  }
}

// A device with synchrophasors asks for their configuration when the user
// may consult; otherwise the user is told the level it needs.
TEST_F(ConstruyeLD, SynchrophasorConfigurationNeedsTheConsultationLevel) {
  std::string texto = TextoPerfil("LPDF0002", kEstadoYAjustes + kSinAcciones, kSinRecursos);
  texto.replace(texto.find("[}61850]"), 0,
               "SINRELTRANSF\nSINIDIOMAS\nSINENVIOOSCILOS\nSINDATOSTABULADOS\nCONSINCROFASORES\n");
  const std::string p = Perfil("LPDF0002", texto);
  for (int32_t nivel : {NIVEL_CONSULTA, -1}) {
    SCOPED_TRACE(nivel);
    USUARIO u;
    u.nivel_acceso = nivel;
    FijaUsuarioActual(u);
    prueba::SesionEmulada s({{1, p, ""}});
    prueba::LineaEstadoCursores ventana(host());
    platform::SetMainWindow(ventana.Create());
    ASSERT_TRUE(s.Construye());
    platform::SetMainWindow(platform::kNoWindow);
    ASSERT_TRUE(s.ld()->recoge_sincrofasores);
    ASSERT_NE(s.ld()->sf.p_sf, nullptr);
    EXPECT_TRUE(s.ld()->sf.p_sf->empty());
    const bool pide = std::find(ventana.textos.begin(), ventana.textos.end(), "Pet.syncrophasors-5") !=
                      ventana.textos.end();
    EXPECT_EQ(pide, nivel == NIVEL_CONSULTA);
    // The request runs under the wait cursor.
    if (pide) {
      EXPECT_EQ(ventana.CursorDe("Pet.syncrophasors-5"), platform::kCursorEspera);
    }
    EXPECT_EQ(host().cursor_depth(), 0);
    EXPECT_EQ(Cuenta(Cajas(), "No tiene permiso para realizar esta operación."), nivel == NIVEL_CONSULTA ? 0 : 1);
  }
}

// Fault records name the magnitudes of their fault and trip types; one the
// device lacks is shown and the device is built all the same.
TEST_F(ConstruyeLD, FaultRecordsWithAMissingMagnitudeAreShown) {
  std::string texto = TextoPerfil("LPDF0003", kEstadoYAjustes + kSinAcciones,
                                  "0\n1\n100,100,90,,1, , ,0,0\n0,0\n0,0\n0\n");
  const std::string sin_faltas = "SINFALTAS\n0,0";
  texto.replace(texto.find(sin_faltas), sin_faltas.size(), "CONFALTAS,Faltas\n100,101");
  prueba::SesionEmulada s({{1, Perfil("LPDF0003", texto), ""}});
  ASSERT_TRUE(s.Construye());
  ASSERT_TRUE(s.ld()->recoge_faltas);
  ASSERT_NE(s.ld()->p_faltas, nullptr);
  EXPECT_EQ(s.ld()->campo_orden_faltas, -4);
  ASSERT_NE(s.ld()->p_mag_tipofalta, nullptr);
  EXPECT_EQ(s.ld()->p_mag_tipofalta->num_univ, 100);
  EXPECT_EQ(s.ld()->p_mag_tipodisparo, nullptr);
  const std::vector<std::string> cajas = Cajas();
  EXPECT_EQ(Cuenta(cajas, "recoge_faltas pero num_mag_tipodisparo=101 no existe!!"), 1);
  EXPECT_EQ(Cuenta(cajas, "num_mag_tipofalta"), 0);
}

// A configuration file that cannot be read leaves the device with its
// profile alone: its identity is reported, the file's absence shown.
TEST_F(ConstruyeLD, AConfigurationThatCannotBeReadLeavesTheProfileAlone) {
  const std::string falta = (dir() / "CFG_FALTA.cfp").string();
  prueba::SesionEmulada s({{1, kPerfiles + "PDVF1000.prp", falta}});
  ASSERT_TRUE(s.Construye());
  EXPECT_TRUE(s.ld()->hay_cfp_actual);
  EXPECT_STREQ(s.ld()->path_cfp_actual, falta.c_str());
  EXPECT_EQ(s.ld()->path_cfp_compilado, (dir() / "CFG_FALTA.cmp").string());
  EXPECT_EQ(s.ld()->p_traductor, nullptr);
  const std::vector<std::string> cajas = Cajas();
  EXPECT_EQ(Aserciones(cajas).front(), "res == true") << testing::PrintToString(cajas);
  // The reader's own reports of a file it cannot open: the system's error
  // and the message.
  EXPECT_EQ(static_cast<int>(cajas.size()), 3 + SinObjeto(cajas)) << testing::PrintToString(cajas);
  EXPECT_EQ(Cuenta(cajas, "No se puede abrir el fichero de lectura"), 1) << testing::PrintToString(cajas);
}

// A session whose devices cannot be built for lack of memory is not
// created: the window hears nothing of it, and nothing of it is left.
TEST_F(ConstruyeLD, ASessionWhoseBuildRunsOutOfMemoryIsNotCreated) {
  struct Ventana : platform::Window {
    platform::LResult HandleMessage(unsigned id, platform::WParam, platform::LParam) override {
      ids.push_back(id);
      return 5;
    }
    std::vector<unsigned> ids;
  } ventana;
  RegistraVentanaNotificaciones(ventana.Create());
  prueba::SesionEmulada s({{1, kPerfiles + "PDVF1000.prp", ""}, {2, kPerfiles + "PUQ50000.prp", ""}});
  for (int64_t n : {1, 40}) {
    SCOPED_TRACE(n);
    FijaFalloAsignacionConstruccion(n);
    EXPECT_EQ(CreaSesion(&s.sesion(), "***", 0), 0);
    FijaFalloAsignacionConstruccion(0);
    EXPECT_TRUE(ventana.ids.empty());
    EXPECT_FALSE(Aserciones(Cajas()).empty());
  }
  ventana.Destroy();
}

// The status line names each step; the last text clears it.
TEST_F(ConstruyeLD, TheStatusLineFollowsTheSteps) {
  prueba::SesionEmulada s({{1, kPerfiles + "PUQ50000.prp", ""}});
  prueba::LineaEstado ventana;
  platform::SetMainWindow(ventana.Create());
  ASSERT_TRUE(s.Construye());
  const std::vector<std::string> pasos = {"Construye estado",
                                          "Construye Ajustes",
                                          "Construye acciones",
                                          "Construye registros",
                                          "Config. y curva",
                                          "Sucs tipo y numero",
                                          "Sens tipo y numero",
                                          "Sens grps",
                                          "Mags tipo y numero",
                                          "FILESET",
                                          "RelatedSettingsValidationFns",
                                          "Configuración",
                                          // A failure box raised at this step clears the
                                          // step's text before it opens.
                                          "",
                                          "",
                                          "Inicializa información colectiva",
                                          ""};
  EXPECT_EQ(ventana.textos, pasos);
  platform::SetMainWindow(platform::kNoWindow);
}

// Memory that runs out at any allocation of the build ends it cleanly: the
// call says so, no device is left in the session (the ones already built
// are freed too) and nothing leaks.
TEST_F(ConstruyeLD, AFailedAllocationAnywhereLeavesNothingBehind) {
  int64_t n = 1;
  for (; n < 10000; ++n) {
    SCOPED_TRACE(n);
    prueba::SesionEmulada s({{1, kPerfiles + "PDVF1000.prp", kConfigs + "CFG_PDVF1000.cfp"},
                             {2, kPerfiles + "PUQ50000.prp", kConfigs + "CFG_PUQ50000.cfp"}});
    // The first device's protocol object is given its record, and takes it
    // back when the build fails afterwards.
    CProtocoloP30 objeto;
    s.equipos()[0]->p_protocolo = &objeto;
    FijaFalloAsignacionConstruccion(n);
    const bool hecho = s.Construye();
    FijaFalloAsignacionConstruccion(0);
    const std::vector<std::string> cajas = Cajas();
    s.equipos()[0]->p_protocolo = nullptr;
    if (hecho) {
      EXPECT_EQ(s.lds().size(), 2u);
      EXPECT_EQ(objeto.LD(), s.ld(0));
      break;
    }
    EXPECT_TRUE(s.lds().empty());
    EXPECT_EQ(objeto.LD(), nullptr);
    // The failed allocation is reported.
    EXPECT_FALSE(Aserciones(cajas).empty());
  }
  // Every allocation of both devices failed once.
  EXPECT_GT(n, 20);
  EXPECT_LT(n, 10000);
}

}  // namespace

namespace {

// The record lists' sample: the full profile with fifty event types and a
// second tabulated table of the five field types, sorted by default by its
// element 2.
class PerfilRegistrosMuestra : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
  }
  void TearDown() override {
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    FijaFachadaPerfilP30({});
    FijaConexionP30({});
    PruebaConEntorno::TearDown();
  }
};

TEST_F(PerfilRegistrosMuestra, FiftyEventTypesAndATableOfTheFiveFieldTypes) {
  prueba::SesionEmulada s({{1, std::string(SETARA_DIR_DATOS) + "/pruebas/LPDF7200_registros.prp", ""}});
  ASSERT_TRUE(s.Construye());
  const LOGICAL_DEVICE* ld = s.ld();
  EXPECT_EQ(ld->n_tipos_sucesos, 50);
  ASSERT_EQ(ld->n_datos_tabulados, 2);
  const TABLA_DT& t = ld->p_datos_tabulados[1];
  EXPECT_STREQ(t.acro_DT, "DT_CINCO");
  EXPECT_STREQ(t.texto_DT, "Cinco tipos");
  ASSERT_EQ(t.num_elems, 5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(t.p_elems[k].tipo, k) << k;
  // Default element 2 (the third, the count): 3 counted from 1, list
  // column 3 after the saved mark's.
  EXPECT_EQ(t.campo_orden_principal, 3);
  EXPECT_EQ(t.campo_orden, 3);
  EXPECT_STREQ(ld->p_datos_tabulados[0].acro_DT, "DT_MAXIMETROS");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
