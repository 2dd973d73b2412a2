// The profile side of the session manager's questions, asked of the sample
// profiles through device entries as a session holds them: the device
// look-up, the element search (plain and indexed), the header and element
// members, the empty answers, and the field-order flags.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "profiles/cabecera_perfil.h"
#include "profiles/handles_perfil.h"
#include "profiles/info_adic_empaquetada.h"
#include "profiles/perfil_procome.h"
#include "profiles/recursos_perfil.h"
#include "model/recursos.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Worked out during static initialisation, so prueba::DirDatos() has to answer before main and
// before any fixture is set up.
const fs::path kCarpeta = fs::path(prueba::DirDatos()) / "programdata/Vantor/Setara-DataBase/PerfilesProcome";

// A directory is listed in no guaranteed order. Sorting gives each sample the same place on every
// run, and so the same device number in the tables test. A missing folder throws instead of giving
// an empty list.
std::vector<fs::path> Muestras() {
  std::vector<fs::path> v;
  for (const auto& e : fs::directory_iterator(kCarpeta)) {
    if (e.path().extension() == ".prp") v.push_back(e.path());
  }
  std::sort(v.begin(), v.end());
  return v;
}

// A device list of one session, each entry holding a profile handle.
class Sesion {
 public:
  // The session owns its entries and, unless NoPropios was called, their handles too. A handle is
  // released before the entry that holds its pointer is deleted. An entry taken out of the list by
  // a test is no longer freed here.
  ~Sesion() {
    for (PAR_EQ* e : lista) {
      if (e->p_list_BP != nullptr && propios_) LiberaHandlePProc(static_cast<LISTA_BLOQUES_PRC*>(e->p_list_BP));
      delete e;
    }
  }
  // The key is the device number in three digits, a dot and the identifier: 1 and "AAA" give
  // "001.AAA". snprintf cuts a key that is too long for the field. Entries are allocated one by
  // one, so the returned pointer stays good when the list grows.
  PAR_EQ* Anade(uint8_t dir, const char* ident, void* handle) {
    auto* e = new PAR_EQ{};
    e->dir = dir;
    std::snprintf(e->nombre, sizeof e->nombre, "%03d.%s", dir, ident);
    std::snprintf(e->nombre_largo, sizeof e->nombre_largo, "%03d.%s largo", dir, ident);
    e->p_list_BP = handle;
    lista.push_back(e);
    return e;
  }
  // Needed when a handle lives on the test's stack, since the destructor would otherwise release
  // it. The flag covers the whole list, so loaded and hand-made handles must not share a session.
  void NoPropios() { propios_ = false; }
  LISTA_PAR_EQ lista;

 private:
  bool propios_ = true;
};

class PerfilProcome : public prueba::PruebaConEntorno {
 protected:
  void TearDown() override {
    // Sessions are local to the test body, so their handles have already been released when this
    // runs. The base environment is still in place.
    VaciaListaGHP();
    PruebaConEntorno::TearDown();
  }
};

TEST_F(PerfilProcome, DeviceIsFoundByItsExactKeyAlsoAfterTheListChanges) {
  Sesion s;
  s.NoPropios();
  PAR_EQ* a = s.Anade(1, "AAA", nullptr);
  PAR_EQ* b = s.Anade(2, "BBB", nullptr);
  PAR_EQ* c = s.Anade(3, "CCC", nullptr);
  struct Caso {
    const char* clave;
    PAR_EQ* esperado;
  };
  // The repeated "002.BBB" asks for the same entry twice running, and the next keys move to other
  // positions. A match needs the whole key with the same case: "003.ccc" and "003.CC" find
  // nothing, nor does an empty key.
  for (const Caso& caso : {Caso{"002.BBB", b}, Caso{"002.BBB", b}, Caso{"001.AAA", a}, Caso{"003.CCC", c},
                           Caso{"003.ccc", nullptr}, Caso{"003.CC", nullptr}, Caso{"", nullptr}}) {
    SCOPED_TRACE(caso.clave);
    EXPECT_EQ(BuscaEquipoSesion(caso.clave, &s.lista), caso.esperado);
  }
  EXPECT_EQ(BuscaEquipoSesion("001.AAA", nullptr), nullptr);
  EXPECT_EQ(BuscaEquipoSesion(nullptr, &s.lista), nullptr);

  // The position remembered for "002.BBB" now holds another entry, then the
  // entry is gone altogether.
  EXPECT_EQ(BuscaEquipoSesion("002.BBB", &s.lista), b);
  // Removing the first entry moves BBB from index 1 to 0 and CCC from 2 to 1, so index 1 now holds
  // the wrong entry for "002.BBB".
  s.lista.erase(s.lista.begin());
  EXPECT_EQ(BuscaEquipoSesion("002.BBB", &s.lista), b);
  EXPECT_EQ(BuscaEquipoSesion("003.CCC", &s.lista), c);
  // CCC was last found at index 1, which is now just past the end of a list of one. A remembered
  // position must be checked against the size before it is used.
  s.lista.pop_back();
  EXPECT_EQ(BuscaEquipoSesion("003.CCC", &s.lista), nullptr);
  // These two entries have left the list, so the session's destructor will not reach them. b stays
  // in the list and is freed there.
  delete a;
  delete c;
  s.lista.clear();
  s.lista.push_back(b);
  // Another list with the same entry.
  LISTA_PAR_EQ otra{b};
  EXPECT_EQ(BuscaEquipoSesion("002.BBB", &otra), b);
  EXPECT_EQ(BuscaEquipoSesion("002.BBB", &s.lista), b);
}

// A hand-made status tree whose group and one leaf share an acronym, as the
// readers never let a profile have: the group is found first.
TEST_F(PerfilProcome, ElementSearchTakesTheGroupFirstThenChildrenDepthFirst) {
  // The tree is R with two children, the group X and the leaf hoja3 (Y). Group X holds the leaves
  // hoja1 (X) and hoja2 (Y).
  auto* raiz = NuevoRegistro<GRUPO_ESTADO_PRC>();
  auto* sub = NuevoRegistro<GRUPO_ESTADO_PRC>();
  auto* hoja1 = NuevoRegistro<ESTADO_PRC>();
  auto* hoja2 = NuevoRegistro<ESTADO_PRC>();
  auto* hoja3 = NuevoRegistro<ESTADO_PRC>();
  std::strcpy(raiz->acro, "R");
  std::strcpy(sub->acro, "X");
  std::strcpy(hoja1->acro, "X");  // below the group of the same acronym
  std::strcpy(hoja2->acro, "Y");  // in the first subgroup: found before hoja3
  std::strcpy(hoja3->acro, "Y");
  // num_elems must match the length of the array allocated beside it, as the count is the only
  // mark of where the children end.
  sub->num_elems = 2;
  sub->p_elems = NuevoRegistro<ELEM_AGR>(2);
  sub->p_elems[0] = {D_ESTADO_PRC, hoja1};
  sub->p_elems[1] = {D_ESTADO_PRC, hoja2};
  raiz->num_elems = 2;
  raiz->p_elems = NuevoRegistro<ELEM_AGR>(2);
  raiz->p_elems[0] = {D_GRUPO_ESTADO_PRC, sub};
  raiz->p_elems[1] = {D_ESTADO_PRC, hoja3};
  auto* cab = NuevoRegistro<CAB_61850>();
  cab->p_raiz_estado = raiz;
  // The block and the handle are on the stack; only the tree and the header are allocated. This
  // handle must therefore never go to LiberaHandlePProc.
  BLOQUE_PRC bloque{"61850", cab};
  LISTA_BLOQUES_PRC handle{&bloque};

  struct Caso {
    const char* acro;
    int32_t tipo;
    void* p;
  };
  // "X" gives the group because a group's own acronym is tried before its children. "Y" gives
  // hoja2 because the first subgroup is searched to its end before hoja3 is reached. "y" finds
  // nothing, so case matters, and a miss is kind -1 with a null pointer.
  for (const Caso& caso : {Caso{"R", D_GRUPO_ESTADO_PRC, raiz}, Caso{"X", D_GRUPO_ESTADO_PRC, sub},
                           Caso{"Y", D_ESTADO_PRC, hoja2}, Caso{"Z", -1, nullptr}, Caso{"y", -1, nullptr}}) {
    SCOPED_TRACE(caso.acro);
    // The plain walk and the indexed search must agree, so both are held to the same expected kind
    // and pointer.
    for (const ELEM_AGR e : {BuscaElementoArbol(cab, ARBOL_ESTADO, caso.acro),
                             BuscaElementoPerfil(&handle, ARBOL_ESTADO, caso.acro)}) {
      EXPECT_EQ(e.tipo, caso.tipo);
      EXPECT_EQ(e.p, caso.p);
    }
  }
  // The other trees are empty.
  EXPECT_EQ(BuscaElementoPerfil(&handle, ARBOL_AJUSTES, "R").tipo, -1);
  EXPECT_EQ(BuscaElementoArbol(cab, ARBOL_ACCIONES, "R").tipo, -1);

  // The index has to go while the tree and the handle still exist. Left behind, it would point to
  // freed elements, and a later handle at the same address could be answered from it.
  OlvidaIndicePerfil(&handle);
  LiberaArbolEstadoPrc(raiz);
  std::free(cab);
}

TEST_F(PerfilProcome, IndexedSearchAnswersAsTheWalkForEveryElementOfTheSamples) {
  int elementos = 0;
  for (const fs::path& path : Muestras()) {
    SCOPED_TRACE(path.filename().string());
    LISTA_BLOQUES_PRC* handle = ObtenHandlePProc(path.c_str());
    ASSERT_NE(handle, nullptr);
    const auto* cab = static_cast<const CAB_61850*>(BuscaBloquePerfil(handle, "61850"));
    ASSERT_NE(cab, nullptr);
    const struct {
      ARBOL_PERFIL arbol;
      void* raiz;
      int32_t tipo_grupo;
    } arboles[] = {{ARBOL_AJUSTES, cab->p_raiz_ajustes, D_GRUPO_AJUSTES_PRC},
                   {ARBOL_ESTADO, cab->p_raiz_estado, D_GRUPO_ESTADO_PRC},
                   {ARBOL_ACCIONES, cab->p_raiz_acciones, D_GRUPO_ACCIONES_PRC}};
    for (const auto& a : arboles) {
      std::vector<ELEM_AGR> elems;
      // The three roots have different types, so each call needs its own typed pointer. Just one
      // of these conditions holds for each tree.
      if (a.arbol == ARBOL_AJUSTES) prueba::RecorreArbol(cab->p_raiz_ajustes, a.tipo_grupo, elems);
      if (a.arbol == ARBOL_ESTADO) prueba::RecorreArbol(cab->p_raiz_estado, a.tipo_grupo, elems);
      if (a.arbol == ARBOL_ACCIONES) prueba::RecorreArbol(cab->p_raiz_acciones, a.tipo_grupo, elems);
      for (const ELEM_AGR& e : elems) {
        // The kind decides which record the pointer leads to, and settings keep their acronym in
        // acro_aju instead of acro. The last branch takes every remaining kind as a group of
        // actions, so a new kind needs its own test before it.
        const char* acro = e.tipo == D_AJUSTE_PRC  ? static_cast<AJUSTE_PRC*>(e.p)->acro_aju
                           : e.tipo == D_ESTADO_PRC ? static_cast<ESTADO_PRC*>(e.p)->acro
                           : e.tipo == D_ACCION_PRC ? static_cast<ACCION_PRC*>(e.p)->acro
                           : e.tipo == D_GRUPO_AJUSTES_PRC ? static_cast<GRUPO_AJUSTES_PRC*>(e.p)->acro
                           : e.tipo == D_GRUPO_ESTADO_PRC  ? static_cast<GRUPO_ESTADO_PRC*>(e.p)->acro
                                                           : static_cast<GRUPO_ACCIONES_PRC*>(e.p)->acro;
        const ELEM_AGR w = BuscaElementoArbol(cab, a.arbol, acro);
        const ELEM_AGR i = BuscaElementoPerfil(handle, a.arbol, acro);
        // Comparing pointers, not just acronyms, works because an acronym is unique within a tree.
        // With a repeated one the search would return the first and the second would fail here.
        ASSERT_EQ(w.p, e.p) << acro;
        ASSERT_EQ(i.p, e.p) << acro;
        ASSERT_EQ(i.tipo, e.tipo) << acro;
        ++elementos;
      }
      EXPECT_EQ(BuscaElementoPerfil(handle, a.arbol, "NO_EXISTE").tipo, -1);
    }
    // Freed and loaded again at the same or another address: a new index.
    LiberaHandlePProc(handle);
    LISTA_BLOQUES_PRC* otra = ObtenHandlePProc(path.c_str());
    const auto* cab2 = static_cast<const CAB_61850*>(BuscaBloquePerfil(otra, "61850"));
    // A sample may have no status tree, and then there is no root acronym to ask for.
    if (cab2->p_raiz_estado != nullptr) {
      EXPECT_EQ(BuscaElementoPerfil(otra, ARBOL_ESTADO, cab2->p_raiz_estado->acro).p, cab2->p_raiz_estado);
    }
    LiberaHandlePProc(otra);
  }
  // With no samples, or with empty trees, the loops above would pass without checking anything.
  // This floor makes such a run fail.
  EXPECT_GT(elementos, 400);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(PerfilProcome, HeaderAndElementMembersAnswerFromTheDevicesProfile) {
  Sesion s;
  LISTA_BLOQUES_PRC* h_lpdf = ObtenHandlePProc((kCarpeta / "LPDF7200.prp").c_str());
  LISTA_BLOQUES_PRC* h_pdvf = ObtenHandlePProc((kCarpeta / "PDVF1000.prp").c_str());
  ASSERT_NE(h_lpdf, nullptr);
  ASSERT_NE(h_pdvf, nullptr);
  // From here the session owns both handles and frees them at the end of the test, so the header
  // pointers taken from them stay good until then.
  s.Anade(1, "LPDF7200********", h_lpdf);
  s.Anade(7, "PDVF1000********", h_pdvf);
  const auto* cab = static_cast<const CAB_61850*>(BuscaBloquePerfil(h_lpdf, "61850"));
  const char* k = "001.LPDF7200********";
  const LISTA_PAR_EQ* l = &s.lista;

  char t[256];
  char t2[256];
  EXPECT_TRUE(GetDeviceRaizEstadoProcome(t, sizeof t, k, l));
  EXPECT_STREQ(t, "EST");
  EXPECT_EQ(GetDeviceNumTablasProcome(k, l), 4);
  GetDeviceIdentCabeceraProcome(t, sizeof t, k, l);
  EXPECT_STREQ(t, cab->identificador);
  GetDeviceNombreLDProcome(t, sizeof t, t2, sizeof t2, k, l);
  // The name joins the device number, a dash and the name in the profile's header. The long name
  // comes from the session entry instead, as Anade wrote it.
  EXPECT_EQ(std::string(t), std::string("001-") + cab->nombre);
  EXPECT_STREQ(t2, "001.LPDF7200******** largo");
  bool con = false;
  GetDeviceConSucesosProcome(&con, t, sizeof t, k, l);
  EXPECT_TRUE(con);
  EXPECT_STREQ(t, "SUCESOS");  // the profile's events kind
  GetDeviceConFaltasProcome(&con, t, sizeof t, k, l);
  EXPECT_TRUE(con);
  EXPECT_STREQ(t, "FALTAS");  // the profile's faults kind
  EXPECT_TRUE(GetDeviceAllowConfigUploadProcome(k, l));
  EXPECT_TRUE(GetDeviceConFileSetProcome(k, l));
  EXPECT_FALSE(GetDeviceConFileSetProcome("007.PDVF1000********", l));
  EXPECT_EQ(GetDeviceUserSAUniversalOffsetProcome(k, l), 0x800);
  EXPECT_EQ(GetDeviceUserSDUniversalOffsetProcome(k, l), 0x4000);
  EXPECT_EQ(GetDeviceIedResetWaitMsProcome(k, l), cab->ied_reset_wait_ms);
  int32_t n = -1;
  // The result is the profile's own array, not a copy, so it must not be freed and lasts only as
  // long as the handle.
  EXPECT_EQ(GetDeviceTiposSucesosProcome(&n, k, l), cab->p_tipos_sucesos);
  EXPECT_EQ(n, cab->n_tipos_sucesos);

  // The second device answers from its own profile.
  GetDeviceIdentCabeceraProcome(t, sizeof t, "007.PDVF1000********", l);
  EXPECT_STREQ(t, static_cast<const CAB_61850*>(BuscaBloquePerfil(h_pdvf, "61850"))->identificador);

  // Elements.
  EXPECT_EQ(GetDeviceTipoElementoEstadoProcome("EST\\MED", k, l), D_GRUPO_ESTADO_PRC);
  EXPECT_EQ(GetDeviceTipoElementoEstadoProcome("IA", k, l), D_ESTADO_PRC);
  // Levels are counted down from the root: the group EST\MED, just below EST, is at 1 and its
  // child IA is at 2.
  EXPECT_EQ(GetDeviceNivelEstadoProcome("EST\\MED", k, l), 1);
  EXPECT_EQ(GetDeviceNivelEstadoProcome("IA", k, l), 2);
  EXPECT_EQ(GetDeviceNumHijosGrupoEstadoProcome("EST", k, l), 7);
  EXPECT_EQ(GetDeviceNumHijosGrupoEstadoProcome("EST\\MED", k, l), 11);
  // The acronyms come in one allocated buffer, each ended by its zero. "IA" takes three bytes with
  // its zero, so the second acronym starts at offset 3. The caller frees the buffer.
  char* hijos = GetDeviceHijosGrupoEstadoProcome("EST\\MED", k, l);
  ASSERT_NE(hijos, nullptr);
  EXPECT_STREQ(hijos, "IA");
  EXPECT_STREQ(hijos + 3, "IB");
  std::free(hijos);
  GetDeviceTextoEstadoProcome(t, sizeof t, "IA", k, l);
  EXPECT_STREQ(t, "Intensidad fase A");
  GetDeviceTexto2EstadoProcome(t, sizeof t, "IA", k, l);
  EXPECT_STREQ(t, "A");
  // A size of 5 leaves room for four characters and the closing zero, hence "Inte".
  GetDeviceTextoEstadoProcome(t, 5, "IA", k, l);  // cut to the room given
  EXPECT_STREQ(t, "Inte");
  GetDeviceTextosGrupoEstadoProcome(t, sizeof t, t2, sizeof t2, "EST\\MED", k, l);
  EXPECT_STREQ(t2, "Medidas");
  EXPECT_EQ(GetDeviceTipoEstadoProcome("IA", k, l), 70);
  int32_t tam = 0;
  // The bytes are a buffer for the caller to free, with its length in tam. They must equal what
  // the converter makes directly from the same element. The lengths are compared first so that
  // memcmp stays inside both buffers.
  uint8_t* adic = GetDeviceAdicEstadoProcome(&tam, "IA", k, l);
  std::vector<uint8_t> esperado;
  ConvierteInfoAdicEstadoPrc(esperado, prueba::BuscaEstadoPrc(cab, "IA"));
  ASSERT_EQ(tam, static_cast<int32_t>(esperado.size()));
  EXPECT_EQ(std::memcmp(adic, esperado.data(), esperado.size()), 0);
  std::free(adic);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(PerfilProcome, MissingTreesEntriesAndElementsGetTheEmptyAnswerAndAReport) {
  auto* cab = NuevoRegistro<CAB_61850>();
  BLOQUE_PRC bloque{"61850", cab};
  LISTA_BLOQUES_PRC handle{&bloque};
  Sesion s;
  // The handle is a local variable, so the session must not release it.
  s.NoPropios();
  s.Anade(4, "SIN", &handle);
  const LISTA_PAR_EQ* l = &s.lista;

  // A profile without trees.
  struct Raiz {
    bool (*miembro)(char*, std::size_t, const char*, const LISTA_PAR_EQ*);
    const char* vacante;
  };
  // The three members share one signature, so a table of pointers can run them all. Without a tree
  // each returns false but still writes its placeholder text, and no box is raised.
  for (const Raiz& r : {Raiz{GetDeviceRaizAjustesProcome, "AJUSTESVACANTE"},
                        Raiz{GetDeviceRaizEstadoProcome, "ESTADOVACANTE"},
                        Raiz{GetDeviceRaizAccionesProcome, "ACCIONESVACANTE"}}) {
    char t[32] = "x";
    EXPECT_FALSE(r.miembro(t, sizeof t, "004.SIN", l));
    EXPECT_STREQ(t, r.vacante);
  }
  EXPECT_TRUE(TextosCajas().empty());

  // A device the session does not have.
  char t[32] = "antes";
  // The buffer starts with "antes" to show that an unknown device empties the text instead of
  // leaving the old one.
  GetDeviceTextoEstadoProcome(t, sizeof t, "IA", "005.OTRO", l);
  EXPECT_STREQ(t, "");
  EXPECT_EQ(GetDeviceNumTablasProcome("005.OTRO", l), 0);
  // Boxes pile up through the rest of this test, so each later check looks for the text of a
  // different condition.
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "p_LD != NULL"));

  // An element that is not there, and one of another kind.
  EXPECT_EQ(GetDeviceTipoElementoEstadoProcome("IA", "004.SIN", l), -1);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "tipo >= 0"));
  // The index is dropped before the header it was built from is freed. The session still holds the
  // handle's address, but its destructor will not touch it.
  OlvidaIndicePerfil(&handle);
  std::free(cab);

  // This session keeps ownership, as its handle is a loaded one that the destructor must release.
  Sesion m;
  LISTA_BLOQUES_PRC* h = ObtenHandlePProc((kCarpeta / "LPDF7200.prp").c_str());
  m.Anade(1, "L", h);
  char acros[4][96] = {"quieto"};
  // EST\MED is a group, so a request meant for single states returns 0 and leaves the caller's
  // array as it was.
  EXPECT_EQ(GetDeviceTextosEstadoProcome(acros, 4, "EST\\MED", "001.L", &m.lista), 0);
  EXPECT_STREQ(acros[0], "quieto");
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "tipo == D_ESTADO_PRC"));
  EXPECT_EQ(GetDeviceNumHijosGrupoEstadoProcome("IA", "001.L", &m.lista), 0);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "tipo == D_GRUPO_ESTADO_PRC"));
  EXPECT_EQ(GetDeviceHijosGrupoEstadoProcome("IA", "001.L", &m.lista), nullptr);
  // The size starts at 5 to show that a refused request sets it to 0 as well as returning null.
  int32_t tam = 5;
  EXPECT_EQ(GetDeviceAdicEstadoProcome(&tam, "EST", "001.L", &m.lista), nullptr);
  EXPECT_EQ(tam, 0);
  GetDeviceTextoBitEstadoProcome(2, t, sizeof t, "IA", "001.L", &m.lista);
  EXPECT_STREQ(t, "");
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "FALSE"));
}

TEST_F(PerfilProcome, FieldOrderTextsGiveTheirFlags) {
  // TT, TP, TU, TF, PT, PP, PU, PF
  struct Caso {
    const char* texto;
    const char* flags;
  };
  // In the order above, "PT,TT,TF,PP,PU" sets TT, TF, PT, PP and PU, which reads 10011110. Empty
  // or blank text gives the default 00011110: TF, PT, PP and PU. Separators are not needed, as the
  // run of all eight codes shows.
  for (const Caso& c : {Caso{"PT,TT,TF,PP,PU", "10011110"}, Caso{"   ", "00011110"}, Caso{"", "00011110"},
                        Caso{"TTTPTUTFPTPPPUPF", "11111111"}, Caso{"TP", "01000000"}, Caso{" PF ", "00000001"}}) {
    SCOPED_TRACE(c.texto);
    bool f[kNumFlagsOrdenCampos];
    // All flags start as true, so each 0 in the result proves that the call cleared that flag.
    for (bool& b : f) b = true;
    OrdenCamposDeTexto(c.texto, f);
    std::string s;
    for (bool b : f) s += b ? '1' : '0';
    EXPECT_EQ(s, c.flags);
  }
}

TEST_F(PerfilProcome, FieldOrderAsksTheProtocolLayerAndWithoutItLeavesTheFlags) {
  Sesion s;
  s.NoPropios();
  s.Anade(2, "X", nullptr);
  bool f[kNumFlagsOrdenCampos] = {true, true, true, true, true, true, true, true};
  // An empty facade stands for a program whose protocol layer has not given its members yet. The
  // request then returns false and all eight flags keep their value.
  FijaFachadaPerfilP30(FACHADA_PERFIL_P30{});
  EXPECT_FALSE(GetDeviceOrdenCamposProcome(f, "SUCESOS", "002.X", &s.lista));
  for (bool b : f) EXPECT_TRUE(b);

  FACHADA_PERFIL_P30 fachada;
  fachada.ObtenOrdenCampos = [](PAR_EQ* e, const char* tipo, std::string* texto) {
    if (e->dir != 2 || std::strcmp(tipo, "SUCESOS") != 0) return false;
    *texto = "PT,TT,TF,PP,PU";
    return true;
  };
  FijaFachadaPerfilP30(fachada);
  EXPECT_FALSE(GetDeviceOrdenCamposProcome(f, "FALTAS", "002.X", &s.lista));
  EXPECT_TRUE(GetDeviceOrdenCamposProcome(f, "SUCESOS", "002.X", &s.lista));
  const bool esperado[kNumFlagsOrdenCampos] = {true, false, false, true, true, true, true, false};
  for (int i = 0; i < kNumFlagsOrdenCampos; ++i) EXPECT_EQ(f[i], esperado[i]) << i;
  FijaFachadaPerfilP30(FACHADA_PERFIL_P30{});
}

TEST_F(PerfilProcome, DeviceListGivesItsKeysInOrder) {
  Sesion s;
  s.NoPropios();
  s.Anade(1, "A", nullptr);
  PAR_EQ* b = s.Anade(9, "B", nullptr);
  b->hay_cfp = true;
  std::strcpy(b->path_cfp, "/c/conf.cfp");
  EXPECT_EQ(GetDeviceNumLDsProcome(&s.lista), 2);
  char* claves = GetDeviceListaLDsProcome(&s.lista);
  ASSERT_NE(claves, nullptr);
  EXPECT_STREQ(claves, "001.A");
  // Keys are packed one after another, each with its closing zero. "001.A" takes six bytes, so the
  // next key starts at offset 6.
  EXPECT_STREQ(claves + 6, "009.B");
  std::free(claves);
  bool hay = false;
  char path[64] = "";
  GetDeviceFicheroConfiguracionProcome(&hay, path, sizeof path, "009.B", &s.lista);
  EXPECT_TRUE(hay);
  EXPECT_STREQ(path, "/c/conf.cfp");
  // hay is still true from the previous call, so this shows that it is written as false for a
  // device without a file.
  GetDeviceFicheroConfiguracionProcome(&hay, path, sizeof path, "001.A", &s.lista);
  EXPECT_FALSE(hay);
}

TEST_F(PerfilProcome, TablesAreHandedOutAsDeepCopiesOfTheProfilesBlocks) {
  Sesion s;
  // These counters show at the end that the samples really held the tables, since a comparison of
  // empty ones proves little.
  int con_mandos = 0;
  int con_fileset = 0;
  int con_validaciones = 0;
  int con_tabulados = 0;
  int con_concatenados = 0;
  uint8_t dir = 0;
  for (const fs::path& path : Muestras()) {
    LISTA_BLOQUES_PRC* h = ObtenHandlePProc(path.c_str());
    ASSERT_NE(h, nullptr);
    // Numbers start at 1 and follow the sorted samples. The session takes over each handle and
    // releases it when the test ends.
    s.Anade(++dir, path.stem().c_str(), h);
  }
  for (const PAR_EQ* e : s.lista) {
    const char* k = e->nombre;
    SCOPED_TRACE(k);
    const auto* h = static_cast<const LISTA_BLOQUES_PRC*>(e->p_list_BP);
    const auto* cab = static_cast<const CAB_61850*>(BuscaBloquePerfil(h, "61850"));
    const auto* rec = static_cast<const CAB_BLOQUE_PRC_RECURSOS*>(BuscaBloquePerfil(h, "CFG_RECURSOS"));
    ASSERT_NE(rec, nullptr);

    int32_t n = -1;
    int32_t falta = -1;
    int32_t disparo = -1;
    REC_MAG* mags = GetDeviceMagnitudesProcome(&falta, &disparo, &n, k, &s.lista);
    EXPECT_EQ(n, rec->n_rec_mags);
    EXPECT_EQ(falta, cab->num_mag_tipofalta);
    EXPECT_EQ(disparo, cab->num_mag_tipodisparo);
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_STREQ(mags[i].texto, rec->p_rec_mags[i].texto);
      ASSERT_EQ(mags[i].num_ops, rec->p_rec_mags[i].num_ops);
      // A record without options has nothing to copy, so its pointer says nothing. Where there are
      // options, the copy must have another address and the same bytes.
      if (mags[i].num_ops > 0) {
        EXPECT_NE(mags[i].p_ops, rec->p_rec_mags[i].p_ops);
        EXPECT_EQ(std::memcmp(mags[i].p_ops, rec->p_rec_mags[i].p_ops, sizeof(OPCION_MAG) * mags[i].num_ops), 0);
      }
    }
    // The release needs the count that came with this array, so it must run before n is
    // overwritten by the next request.
    LiberaRecMags(n, mags);

    REC_MANDO* mandos = GetDeviceRecMandosProcome(&n, k, &s.lista);
    EXPECT_EQ(n, rec->n_rec_mandos);
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_STREQ(mandos[i].acro, rec->p_rec_mandos[i].acro);
      ASSERT_EQ(mandos[i].num_estados, rec->p_rec_mandos[i].num_estados);
      if (mandos[i].num_estados > 0) {
        EXPECT_NE(mandos[i].estados_mando, rec->p_rec_mandos[i].estados_mando);
      }
    }
    con_mandos += n > 0;
    LiberaRecMandos(n, mandos);

    REC_SEN* sens = GetDeviceTiposSenialesProcome(&n, k, &s.lista);
    EXPECT_EQ(n, rec->n_rec_sens);
    // These records are compared as plain bytes and released with one free. The guard keeps memcmp
    // away from pointers that may be null when there are none.
    if (n > 0) {
      EXPECT_EQ(std::memcmp(sens, rec->p_rec_sens, sizeof(REC_SEN) * n), 0);
    }
    std::free(sens);

    GRUPO_SENIALES* grupos = GetDeviceGruposSenialesProcome(&n, k, &s.lista);
    // The profile's count can be negative, and the answer then has to be 0.
    EXPECT_EQ(n, std::max(rec->n_grupos_sens, 0));
    std::free(grupos);

    LISTA_UNIDADES* unidades = GetDeviceListaRecursosProcome(k, &s.lista);
    ASSERT_NE(unidades, nullptr);
    EXPECT_EQ(unidades->num_unidades, rec->unidades.num_unidades);
    // The inner array is released first, while its pointer can still be read. It was allocated
    // with malloc and goes back with free, whereas the structure itself needs delete.
    std::free(unidades->p_unidades);
    delete unidades;

    TABLA_DT* dt = GetDeviceDatosTabuladosProcome(&n, k, &s.lista);
    EXPECT_EQ(n, cab->num_datos_tabulados);
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_STREQ(dt[i].acro_DT, cab->p_tablas_d_t[i].acro_DT);
      ASSERT_EQ(dt[i].num_elems, cab->p_tablas_d_t[i].num_elems);
      EXPECT_NE(dt[i].p_elems, cab->p_tablas_d_t[i].p_elems);
      // Checking the last element shows that the copy reaches the end of the table. It relies on
      // every table having at least one element.
      EXPECT_STREQ(dt[i].p_elems[dt[i].num_elems - 1].acro_elem_DT,
                   cab->p_tablas_d_t[i].p_elems[dt[i].num_elems - 1].acro_elem_DT);
    }
    con_tabulados += n > 0;
    LiberaCopiaDatosTabulados(dt, n);

    // Without the block the outputs stay as they were.
    ENTRADA_FILESET* fs_copia = reinterpret_cast<ENTRADA_FILESET*>(&n);
    int32_t n_fs = -7;
    GetDeviceEntradasFileSetProcome(&fs_copia, &n_fs, k, &s.lista);
    if (const auto* b = static_cast<const CAB_BLOQUE_PRC_FILESET*>(BuscaBloquePerfil(h, "FILESET"))) {
      EXPECT_EQ(n_fs, b->num);
      std::free(fs_copia);
      ++con_fileset;
    } else {
      EXPECT_EQ(n_fs, -7);
      EXPECT_EQ(fs_copia, reinterpret_cast<ENTRADA_FILESET*>(&n));
    }
    const auto* concatenados =
        static_cast<const CAB_ESTADOS_CONCATENADOS*>(BuscaBloquePerfil(h, "ESTADOS_CONCATENADOS"));
    EXPECT_EQ(GetDeviceEstadosConcatenadosProcome(k, &s.lista), concatenados);  // the profile's own
    con_concatenados += concatenados != nullptr;

    VALIDACION_RELACIONADA* val = nullptr;
    int32_t n_val = -7;
    GetDeviceValidacionesRelacionadasProcome(&val, &n_val, k, &s.lista);
    // As with the file set, the count keeps its mark of -7 when the profile lacks the block, and
    // the copy is freed only when there is one.
    if (const auto* b = static_cast<const CAB_BLOQUE_PRC_RELATEDSETTINGS*>(
            BuscaBloquePerfil(h, "RelatedSettingsValidationFns"))) {
      EXPECT_EQ(n_val, b->num);
      std::free(val);
      ++con_validaciones;
    } else {
      EXPECT_EQ(n_val, -7);
    }
  }
  EXPECT_GT(con_mandos, 0);
  // No single one of these three kinds is required of the samples, only that at least one of them
  // turns up.
  EXPECT_GT(con_fileset + con_validaciones + con_tabulados, 0);
  EXPECT_GT(con_concatenados, 0);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(PerfilProcome, EntryByKeyReportsAMissingOne) {
  Sesion s;
  s.NoPropios();
  PAR_EQ* a = s.Anade(4, "A", nullptr);
  EXPECT_EQ(DameEquipoProcome("004.A", &s.lista), a);
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_EQ(DameEquipoProcome("004.B", &s.lista), nullptr);
  EXPECT_EQ(DameEquipoProcome("004.A", nullptr), nullptr);
  // The unknown key and the missing list raise one box each, while the successful look-up raised
  // none.
  EXPECT_EQ(TextosCajas().size(), 2u);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "FALSE"));
}

TEST_F(PerfilProcome, ContinueTestNeverStops) {
  // The answer depends on neither argument, so a null name and a zero are accepted too.
  EXPECT_TRUE(ContinuarSiempre("001.X", 5));
  EXPECT_TRUE(ContinuarSiempre(nullptr, 0));
}

TEST_F(PerfilProcome, RecordMagnitudeGroupsTakeTheirLocalNumbers) {
  LOGICAL_DEVICE* ld = CreaLD();
  ASSERT_NE(ld, nullptr);
  ld->n_rec_mags = 4;
  ld->p_rec_mags = NuevoRegistro<REC_MAG>(4);
  // Device number 4 appears twice, with 501 and 999, to show which entry wins. 70000 is above
  // 65535, the largest value of 16 bits, so it cannot be stored in a group.
  const int32_t pares[4][2] = {{3, 500}, {4, 501}, {7, 70000}, {4, 999}};  // {device, local}
  for (int i = 0; i < 4; ++i) {
    ld->p_rec_mags[i].num_part = pares[i][0];
    ld->p_rec_mags[i].num_univ = pares[i][1];
  }
  struct Caso {
    GRUPO_MAGNITUDES antes;
    GRUPO_MAGNITUDES despues;
  };
  const Caso casos[] = {
      {{{3, 4, 3, 4}}, {{500, 501, 500, 501}}},        // the first entry of a number wins
      {{{9, 0, 0xFFFF, 3}}, {{9, 0, 0xFFFF, 500}}},    // numbers the table lacks are kept
      {{{7, 3, 7, 7}}, {{7, 500, 7, 7}}},              // a local number beyond 16 bits is not cut
  };
  std::vector<GRUPO_MAGNITUDES> grupos;
  for (const Caso& c : casos) grupos.push_back(c.antes);
  // All the groups are converted in place by one call, which is why the starting values are first
  // copied out of the constant cases.
  ConvierteMagnitudesGruposProc(grupos.data(), static_cast<int32_t>(grupos.size()), ld);
  for (std::size_t i = 0; i < grupos.size(); ++i) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(grupos[i].num[k], casos[i].despues.num[k]) << i << "," << k;
  }
  // Only the n groups given are touched; none, or no device, change nothing.
  GRUPO_MAGNITUDES dos[2] = {{{3, 3, 3, 3}}, {{3, 3, 3, 3}}};
  // The count is 1 although the array has two groups, so the second must keep its 3.
  ConvierteMagnitudesGruposProc(dos, 1, ld);
  EXPECT_EQ(dos[0].num[0], 500);
  EXPECT_EQ(dos[1].num[0], 3);
  ConvierteMagnitudesGruposProc(dos + 1, 1, nullptr);
  ConvierteMagnitudesGruposProc(nullptr, 3, ld);
  EXPECT_EQ(dos[1].num[0], 3);
  LiberaLD(ld);
}

// Before the protocol layer gives its members every request gets the answer
// of a device without protocol object.
TEST_F(PerfilProcome, RequestsWithoutTheProtocolLayerGetTheAnswerOfNoObject) {
  FijaFachadaPerfilP30(FACHADA_PERFIL_P30{});
  Sesion s;
  s.NoPropios();
  s.Anade(1, "X", nullptr);
  SESION_INT ses;
  ses.tipo = SES_PROCOME30;
  ses.p_equipos = &s.lista;
  char nombre[] = "A";
  char* nombres[] = {nombre, nombre};
  float ratios[2] = {1.5F, 2.5F};
  uint8_t recibidos[2] = {3, 3};
  EXPECT_FALSE(GetDeviceLeerValorAjustesProcome(0, nullptr, nullptr, nullptr, nullptr, "001.X", &ses));
  EXPECT_FALSE(GetDeviceLeerValorEcosProcome(0, nullptr, nullptr, nullptr, nullptr, "001.X", &ses));
  EXPECT_FALSE(GetDeviceLeerValorEstadosProcome(0, nullptr, nullptr, nullptr, nullptr, "001.X", &ses));
  EXPECT_FALSE(GetDeviceLeerRelacionesTransformacionProcome(2, nombres, ratios, recibidos, "001.X", &ses));
  // The ratios are set to zero even though the request is refused, while the received marks keep
  // their 3. A caller can rely on the ratios but has to look at the result before the marks.
  EXPECT_EQ(ratios[0], 0.0F);
  EXPECT_EQ(ratios[1], 0.0F);
  EXPECT_EQ(recibidos[0], 3);
  EXPECT_FALSE(GetDeviceTieneCfgSincrofasoresProcome(5, "001.X", &ses));
  // This member returns nothing, so the only thing to check is that it raises no box, as the last
  // line does for the whole test.
  GetDeviceFijaAjusteInfoProcome("A", 2, "001.X", &ses);
  EXPECT_FALSE(ExisteDatoTabuladoProcome("DT", "001.X", &ses));
  EXPECT_FALSE(ExisteElemDatoTabuladoProcome("DT", "E", "001.X", &ses));
  DESC_AJUSTE_P30 d{};
  EXPECT_FALSE(GetDeviceTipoDatoAjusteProcome(&d, "A", "001.X", &ses));
  char texto[8] = "previo";
  // Without an answer the text and the position below keep what the caller had put in them.
  EXPECT_EQ(GetDeviceOffsetAjusteProcome(texto, sizeof texto, "A", "001.X", &ses), 0);
  EXPECT_STREQ(texto, "previo");
  int32_t posicion = 8;
  ObtenTamanioAjusteProcome(&d, &posicion, nullptr, "A", "001.X", &ses);
  EXPECT_EQ(posicion, 8);
  EXPECT_TRUE(TextosCajas().empty());
}

// The members hand the protocol layer the session and the entry of the key,
// and give back its answer.
TEST_F(PerfilProcome, RequestsReachTheProtocolLayerWithTheSessionAndEntry) {
  Sesion s;
  s.NoPropios();
  s.Anade(1, "X", nullptr);
  PAR_EQ* b = s.Anade(2, "Y", nullptr);
  // The lambdas capture nothing, so whatever they compare with or write to has to be static.
  static SESION_INT ses;
  ses.tipo = SES_PROCOME30;
  ses.p_equipos = &s.lista;
  static std::vector<std::string> g_pedidos;
  // Statics survive if the test is repeated in one run, so the log is emptied and the expected
  // entry assigned each time instead of in their initialisers.
  g_pedidos.clear();
  static PAR_EQ* g_esperado;
  g_esperado = b;
  FACHADA_PERFIL_P30 f;
  f.LeeAjustes = [](SESION_INT* se, PAR_EQ* e, int32_t n, char* const*, uint8_t* const*, const int32_t*, uint8_t*) {
    g_pedidos.push_back(std::string("LeeAjustes ") + std::to_string(n));
    return se == &ses && e == g_esperado;
  };
  // Echoes and states both arrive here, while settings use LeeAjustes. The log tells the two ways
  // apart by name and count.
  f.LeeAjustesOpcional = [](SESION_INT* se, PAR_EQ* e, int32_t n, char* const*, uint8_t* const*, const int32_t*,
                            uint8_t*) {
    g_pedidos.push_back(std::string("LeeAjustesOpcional ") + std::to_string(n));
    return se == &ses && e == g_esperado;
  };
  f.PideConfiguracionSincrofasores = [](SESION_INT*, PAR_EQ* e, int32_t sel, int32_t* lon, uint8_t* buf) {
    // The log adds " sin" when neither a length nor a buffer was passed, which is how a call that
    // only asks whether a configuration exists should arrive.
    const char* sin = lon == nullptr && buf == nullptr ? " sin" : "";
    g_pedidos.push_back(std::string("Sincrofasores ") + std::to_string(sel) + sin);
    return e == g_esperado;
  };
  f.FijaAjusteInfo = [](SESION_INT*, PAR_EQ* e, const char* nombre, int32_t r, int32_t l) {
    // The single value of the member, 12, is expected in both numbers. The log adds " otro" if the
    // entry is not the expected one.
    g_pedidos.push_back(std::string("FijaAjusteInfo ") + nombre + " " + std::to_string(r) + " " +
                        std::to_string(l) + (e == g_esperado ? "" : " otro"));
  };
  f.ObtenTipoDatoAjuste = [](SESION_INT*, PAR_EQ*, DESC_AJUSTE_P30* d, const char*) {
    d->conjunto = 6;
    return int32_t{1};
  };
  f.ObtenOffsetAjuste = [](SESION_INT*, PAR_EQ*, char* t, std::size_t tam, const char*) {
    std::snprintf(t, tam, "%s", "Offset=0012");
    return int32_t{1};
  };
  FijaFachadaPerfilP30(f);
  EXPECT_TRUE(GetDeviceLeerValorAjustesProcome(3, nullptr, nullptr, nullptr, nullptr, "002.Y", &ses));
  EXPECT_TRUE(GetDeviceLeerValorEcosProcome(4, nullptr, nullptr, nullptr, nullptr, "002.Y", &ses));
  EXPECT_TRUE(GetDeviceLeerValorEstadosProcome(5, nullptr, nullptr, nullptr, nullptr, "002.Y", &ses));
  EXPECT_TRUE(GetDeviceTieneCfgSincrofasoresProcome(5, "002.Y", &ses));
  GetDeviceFijaAjusteInfoProcome("AJ", 12, "002.Y", &ses);
  EXPECT_FALSE(GetDeviceLeerValorAjustesProcome(3, nullptr, nullptr, nullptr, nullptr, "001.X", &ses));
  EXPECT_EQ(g_pedidos, (std::vector<std::string>{"LeeAjustes 3", "LeeAjustesOpcional 4", "LeeAjustesOpcional 5",
                                                 "Sincrofasores 5 sin", "FijaAjusteInfo AJ 12 12",
                                                 "LeeAjustes 3"}));
  DESC_AJUSTE_P30 d{};
  EXPECT_TRUE(GetDeviceTipoDatoAjusteProcome(&d, "AJ", "002.Y", &ses));
  EXPECT_EQ(d.conjunto, 6);
  char texto[8];
  EXPECT_EQ(GetDeviceOffsetAjusteProcome(texto, sizeof texto, "AJ", "002.Y", &ses), 1);
  // Eight bytes hold the seven characters of "Offset=" and the closing zero, so the digits are
  // lost.
  EXPECT_STREQ(texto, "Offset=");  // cut to the room given
  // Later tests must not reach lambdas that compare with this test's entry.
  FijaFachadaPerfilP30(FACHADA_PERFIL_P30{});
}

}  // namespace
