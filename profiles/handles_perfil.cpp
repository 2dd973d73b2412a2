/*
 * Loads profile files into lists of named blocks and shares each loaded list among its users by
 * counting uses. ObtenHandlePProc looks for the path in the shared list and only on a miss has the
 * file indexed and its blocks read; the block list it returns is the handle. Each successful call
 * needs one LiberaHandlePProc, and the last of these frees the blocks. Block records are held as
 * untyped pointers, so the block's name decides the type both when it is looked up and when it is
 * freed. The identifier functions at the end work on text alone.
 */
#include "profiles/handles_perfil.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "profiles/cabecera_perfil.h"
#include "profiles/formato_perfil.h"
#include "profiles/recursos_perfil.h"
#include "profiles/registros_perfiles.h"

namespace {

constexpr int kPasoListaBloques = 10;

// The list owns datos only when this returns true; on false the caller still has to free it.
bool AnadeBloque(LISTA_BLOQUES_PRC* lista, const char* nombre, void* datos, const char* asercion) {
  auto* p_bp = new (std::nothrow) BLOQUE_PRC();
  if (p_bp == nullptr) {
    ASERCION_TEXTO(false, asercion);
    return false;
  }
  CopiaTextoCampo(p_bp->nombre, nombre);
  p_bp->p_datos = datos;
  lista->push_back(p_bp);
  return true;
}

// Frees the record of a block by its name; false for a name of no block.
bool LiberaDatosBloque(const BLOQUE_PRC* p_bp) {
  // The name is the only record of what p_datos points to, so each name given to AnadeBloque needs
  // a branch here with the same type that was loaded under it.
  const std::string nombre = p_bp->nombre;
  if (nombre == "61850") {
    LiberadorCabecera61850()(static_cast<CAB_61850*>(p_bp->p_datos));
  } else if (nombre == "CFG_RECURSOS") {
    LiberadorRecursos()(static_cast<CAB_BLOQUE_PRC_RECURSOS*>(p_bp->p_datos));
  } else if (nombre == "ESTADOS_CONCATENADOS") {
    LiberadorRecursos()(static_cast<CAB_ESTADOS_CONCATENADOS*>(p_bp->p_datos));
  } else if (nombre == "FILESET") {
    LiberadorRecursos()(static_cast<CAB_BLOQUE_PRC_FILESET*>(p_bp->p_datos));
  } else if (nombre == "RelatedSettingsValidationFns") {
    LiberadorRecursos()(static_cast<CAB_BLOQUE_PRC_RELATEDSETTINGS*>(p_bp->p_datos));
  } else {
    return false;
  }
  return true;
}

const CAB_61850* Cabecera(const LISTA_BLOQUES_PRC* p_list_BP) {
  const auto* p_cab_61850 = static_cast<const CAB_61850*>(BuscaBloquePerfil(p_list_BP, "61850"));
  ASERCION(p_cab_61850 != NULL);
  return p_cab_61850;
}

// Reads one optional block into the list; true when it is absent or was read.
template <class T, class Lector>
bool CargaBloqueOpcional(CFlujoTexto& f, const INDICE_BLOQUES_PERFIL& indice, LISTA_BLOQUES_PRC* lista,
                         const char* nombre, const char* estado, const char* asercion, Lector lector) {
  const int32_t i = BuscaBloqueIndice(indice, nombre);
  if (i < 0) return true;
  TextoEstado(-1, -1, Traduce(estado));
  T* p = lector(f, UbicacionBloque(indice, i));
  // A block that is present but unreadable fails the whole load, unlike an absent one.
  if (p == nullptr) return false;
  if (AnadeBloque(lista, nombre, p, asercion)) return true;
  LiberadorRecursos()(p);
  return false;
}

}  // namespace

std::vector<GHP*>& ListaGHP() {
  // Built on the first call, so it does not depend on the order in which static objects of other
  // files are initialised.
  static std::vector<GHP*> lista;
  return lista;
}

// Ignores the use counts: every handle still held by a caller is dangling afterwards.
void VaciaListaGHP() {
  for (GHP* p_ghp : ListaGHP()) {
    LiberaBloquesPerfil(p_ghp->p_list_BP);
    delete p_ghp;
  }
  ListaGHP().clear();
}

LISTA_BLOQUES_PRC* CargaBloquesPerfil(const std::string& path) {
  TextoEstado(-1, -1, Traduce("Obten Bloques"));
  CFlujoTexto f;
  if (!f.Abre(path)) return nullptr;
  INDICE_BLOQUES_PERFIL indice;
  IndexaBloquesPerfil(f, indice);

  auto* lista = new (std::nothrow) LISTA_BLOQUES_PRC();
  if (lista == nullptr) return nullptr;
  lista->reserve(kPasoListaBloques);
  // Frees the blocks already in the list. A record that AnadeBloque did not take must be freed
  // before calling this.
  auto falla = [&]() -> LISTA_BLOQUES_PRC* {
    LiberaBloquesPerfil(lista);
    return nullptr;
  };

  OPCIONES_PERFIL opciones{};
  // CABECERA is optional, so the defaults must be in place before it is looked for; the options
  // then steer how the later blocks are read.
  PonOpcionesPorDefecto(&opciones);
  const int32_t i_cabecera = BuscaBloqueIndice(indice, "CABECERA");
  if (i_cabecera >= 0) {
    TextoEstado(-1, -1, Traduce("Carga Cabecera"));
    const UBICACION_BLOQUE bloque = UbicacionBloque(indice, i_cabecera);
    CargaOpcionesPerfil(f, &bloque, &opciones);
  }

  // "61850" and "CFG_RECURSOS" are required: without either one the load gives null.
  const int32_t i_61850 = BuscaBloqueIndice(indice, "61850");
  if (i_61850 < 0) return falla();
  TextoEstado(-1, -1, Traduce("Carga datos"));
  CAB_61850* p_cab = LeeCabeceraPerfil(f, UbicacionBloque(indice, i_61850), &opciones);
  if (p_cab == nullptr) return falla();
  if (!AnadeBloque(lista, "61850", p_cab, "p_BP61850 != NULL")) {
    LiberadorCabecera61850()(p_cab);
    return falla();
  }

  const int32_t i_recursos = BuscaBloqueIndice(indice, "CFG_RECURSOS");
  if (i_recursos < 0) return falla();
  TextoEstado(-1, -1, Traduce("Carga Recursos"));
  CAB_BLOQUE_PRC_RECURSOS* p_rec =
      LeeBloqueRecursos(f, UbicacionBloque(indice, i_recursos), nullptr, opciones.accept_fileSET != 0);
  if (p_rec == nullptr) return falla();
  if (!AnadeBloque(lista, "CFG_RECURSOS", p_rec, "p_BPCFG_RECURSOS != NULL")) {
    LiberadorRecursos()(p_rec);
    return falla();
  }

  // The || chain stops at the first block that fails, and the blocks read before it are freed by
  // falla.
  if (!CargaBloqueOpcional<CAB_ESTADOS_CONCATENADOS>(
          f, indice, lista, "ESTADOS_CONCATENADOS", TEXTO_ENTORNO("Carga Estados Concatenados"),
          "p_BPESTADOS_CONCATENADOS != NULL",
          [](CFlujoTexto& s, UBICACION_BLOQUE b) { return LeeEstadosConcatenados(s, b); }) ||
      !CargaBloqueOpcional<CAB_BLOQUE_PRC_FILESET>(
          f, indice, lista, "FILESET", TEXTO_ENTORNO("Carga FileSET"), "p_CAB_BLOQUE_PRC_FILESET != NULL",
          [](CFlujoTexto& s, UBICACION_BLOQUE b) { return LeeBloqueFileSet(s, b); }) ||
      !CargaBloqueOpcional<CAB_BLOQUE_PRC_RELATEDSETTINGS>(
          f, indice, lista, "RelatedSettingsValidationFns", TEXTO_ENTORNO("Carga Related settings"),
          "p_CAB_BLOQUE_PRC_RELATEDSETTINGS != NULL",
          [](CFlujoTexto& s, UBICACION_BLOQUE b) { return LeeRelatedSettings(s, b); })) {
    return falla();
  }

  // Profiles of "QX" models have no signal list of their own.
  const int32_t i_textos = BuscaBloqueIndice(indice, "TEXTOS");
  // The comparison starts at the second character: a name like "1QX" skips the export, while one
  // that begins with "QX" does not.
  if (i_textos >= 0 && std::strncmp(p_cab->nombre + 1, "QX", 2) != 0) {
    TextoEstado(-1, -1, Traduce("Vuelca Acronimos de Seniales"));
    ExportaSenialesXls(f, UbicacionBloque(indice, i_textos));
  }
  return lista;
}

// The record stays owned by the list, and the caller must cast it to the type that goes with the
// name. The match is exact, case included.
void* BuscaBloquePerfil(const LISTA_BLOQUES_PRC* p_list_BP, const char* nombre) {
  if (p_list_BP == nullptr || nombre == nullptr) return nullptr;
  for (const BLOQUE_PRC* p_bp : *p_list_BP) {
    if (std::strcmp(p_bp->nombre, nombre) == 0) return p_bp->p_datos;
  }
  return nullptr;
}

void LiberaBloquesPerfil(LISTA_BLOQUES_PRC* p_list_BP) {
  if (p_list_BP == nullptr) return;
  // The predicate frees as it tests, which works because remove_if applies it exactly once to each
  // element.
  auto resto = std::remove_if(p_list_BP->begin(), p_list_BP->end(), [](BLOQUE_PRC* p_bp) {
    if (!LiberaDatosBloque(p_bp)) return false;
    delete p_bp;
    return true;
  });
  // The slots past resto may still hold deleted pointers, so they must go before the loop below
  // deletes what is left.
  p_list_BP->erase(resto, p_list_BP->end());
  ASERCION_TEXTO(p_list_BP->empty(), "p_list_BP->GetCount() == 0");
  for (BLOQUE_PRC* p_bp : *p_list_BP) delete p_bp;
  delete p_list_BP;
}

LISTA_BLOQUES_PRC* ObtenHandlePProc(const char* fichero) {
  if (fichero == nullptr) return nullptr;
  TrazaPrintf("1-ObtenHandlePProc(), p_nom_fich=%s", fichero);
  for (GHP* p_ghp : ListaGHP()) {
    // Paths are compared as plain text, so two spellings of the same file are loaded as two
    // separate entries.
    if (p_ghp->nombre_fichero == fichero) {
      ++p_ghp->usos;
      return p_ghp->p_list_BP;
    }
  }
  TrazaPrintf("2-ObtenHandlePProc(), p_nom_fich=%s", fichero);
  LISTA_BLOQUES_PRC* lista = CargaBloquesPerfil(fichero);
  // Comes before the null test so that the status text is cleared after a failed load too.
  BorraTextoEstado();
  if (lista == nullptr) return nullptr;
  auto* p_ghp = new (std::nothrow) GHP{fichero, 1, lista};
  if (p_ghp == nullptr) {
    ASERCION_TEXTO(false, "p_GHP != NULL");
    LiberaBloquesPerfil(lista);
    return nullptr;
  }
  ListaGHP().push_back(p_ghp);
  return lista;
}

void LiberaHandlePProc(LISTA_BLOQUES_PRC* p_list_BP) {
  auto& lista = ListaGHP();
  auto it = std::find_if(lista.begin(), lista.end(), [&](const GHP* p) { return p->p_list_BP == p_list_BP; });
  if (p_list_BP == nullptr || it == lista.end()) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  // Kept apart because erase invalidates the iterator while the entry still has to be deleted.
  // With two uses, the first release only lowers the count to 1 and the second frees everything.
  GHP* p_ghp = *it;
  if (--p_ghp->usos > 0) return;
  LiberaBloquesPerfil(p_ghp->p_list_BP);
  lista.erase(it);
  delete p_ghp;
}

bool HandlePProcValido(const LISTA_BLOQUES_PRC* p_list_BP) {
  return p_list_BP != nullptr;
}

int32_t NumTablasHandlePProc(const LISTA_BLOQUES_PRC* p_list_BP) {
  const CAB_61850* p_cab = Cabecera(p_list_BP);
  return p_cab != nullptr ? p_cab->n_tablas : 0;
}

// The text belongs to the header block, so use it only while the handle is held; null when there
// is no header.
const char* IdentHandlePProc(const LISTA_BLOQUES_PRC* p_list_BP) {
  const CAB_61850* p_cab = Cabecera(p_list_BP);
  return p_cab != nullptr ? p_cab->identificador : nullptr;
}

const char* NombreHandlePProc(const LISTA_BLOQUES_PRC* p_list_BP) {
  const CAB_61850* p_cab = Cabecera(p_list_BP);
  return p_cab != nullptr ? p_cab->nombre : nullptr;
}

// Works in place on a buffer of at least 17 bytes: 8 leading characters, 8 more and the
// terminator. Three printable characters at 8 to 10 followed by a zero are kept as they are;
// anything else there is replaced by asterisks.
void NormalizaIdentificador(char* identificador, std::size_t tam) {
  if (identificador == nullptr || tam < kTamIdentificadorNormalizado) {
    ASERCION_TEXTO(false, "tam >= 17");
    return;
  }
  auto imprimible = [](char c) { return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 126; };
  identificador[12] = '\0';
  if (identificador[11] == '\0' && imprimible(identificador[8]) && imprimible(identificador[9]) &&
      imprimible(identificador[10])) {
    return;
  }
  unsigned char bytes[4];
  // The four raw bytes are copied out first because snprintf writes its digits over them.
  std::memcpy(bytes, identificador + 8, sizeof bytes);
  std::snprintf(identificador + 8, 9, "%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3]);
  const bool qx = identificador[1] == 'Q' && identificador[2] == 'X';
  // Bytes 01 02 03 04 become "01020304" and then eight asterisks, or "******04" for a QX
  // identifier, which keeps its last two digits.
  std::memset(identificador + 8, '*', qx ? 6 : 8);
}

std::string& EnmascaraIdentificador(std::string& identificador) {
  // Counted in characters, as in the Windows-1252 text it comes from, so
  // that no UTF-8 character is cut in two.
  std::vector<std::string> caracteres;
  for (std::size_t i = 0; i < identificador.size(); ++i) {
    const bool continua = (static_cast<unsigned char>(identificador[i]) & 0xC0) == 0x80;
    // A stray continuation byte at the very start opens a character of its own, so back() always
    // has an element.
    if (!continua || caracteres.empty()) caracteres.emplace_back();
    caracteres.back() += identificador[i];
  }
  // Eleven characters is the length of an identifier that NormalizaIdentificador leaves readable:
  // 8 plus 3.
  if (caracteres.size() == 11) return identificador;
  const bool qx = caracteres.size() >= 3 && caracteres[1] == "Q" && caracteres[2] == "X";
  const std::size_t fin_mascara = qx ? 14 : 16;
  std::string enmascarado;
  // Short text is padded with asterisks to 16, so "ABCDEFGHIJ" gives "ABCDEFGH********";
  // characters from position 16 on are kept.
  for (std::size_t i = 0; i < std::max<std::size_t>(caracteres.size(), 16); ++i) {
    const bool oculto = i >= caracteres.size() || (i >= 8 && i < fin_mascara);
    enmascarado += oculto ? std::string(1, '*') : caracteres[i];
  }
  identificador = enmascarado;
  return identificador;
}

// The identifier goes to the registry exactly as given, without being normalised or masked here.
const char* ObtenPathPerfilProc(const char* identificador) {
  if (identificador == nullptr) return nullptr;
  return RegistroPerfilesProcome().ObtenNombre(identificador);
}
