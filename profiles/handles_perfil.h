#pragma once
// A device profile loaded into memory as a list of named blocks (a profile
// handle), shared by every device entry that uses the same profile file and
// freed with its last user; the normalisation of the device identifiers by
// which profiles are found.
//
// The handle list is process-wide and used from the user-interface thread
// only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One loaded block: its name ("61850", "CFG_RECURSOS", "ESTADOS_CONCATENADOS",
// "FILESET" or "RelatedSettingsValidationFns") and the record its reader
// built (CAB_61850, CAB_BLOQUE_PRC_RECURSOS, CAB_ESTADOS_CONCATENADOS,
// CAB_BLOQUE_PRC_FILESET, CAB_BLOQUE_PRC_RELATEDSETTINGS).
struct BLOQUE_PRC {
  char nombre[32];
  void* p_datos;
};
// The blocks in the order in which they were loaded.
using LISTA_BLOQUES_PRC = std::vector<BLOQUE_PRC*>;

// One loaded profile file. The name is kept whole as it was asked for: it is
// the handle's key.
struct GHP {
  std::string nombre_fichero;
  int32_t usos;
  LISTA_BLOQUES_PRC* p_list_BP;
};

// The process-wide handle list.
std::vector<GHP*>& ListaGHP();
// Frees every handle with its blocks, whatever its use count (tests and the
// end of the program).
void VaciaListaGHP();

// The block list of the profile file, loaded when no handle has that exact
// name; one more use of an existing one. Null when it cannot be loaded.
LISTA_BLOQUES_PRC* ObtenHandlePProc(const char* fichero);
// Gives back one use; the last frees the blocks. A list of no handle is
// reported.
void LiberaHandlePProc(LISTA_BLOQUES_PRC* p_list_BP);
bool HandlePProcValido(const LISTA_BLOQUES_PRC* p_list_BP);

// Loads a profile file into a new block list; null when it has no "61850" or
// no "CFG_RECURSOS" block, cannot be indexed or a block fails.
LISTA_BLOQUES_PRC* CargaBloquesPerfil(const std::string& path);
// The record of the first block of that name (exact), null when none.
void* BuscaBloquePerfil(const LISTA_BLOQUES_PRC* p_list_BP, const char* nombre);
// Frees every block and the list.
void LiberaBloquesPerfil(LISTA_BLOQUES_PRC* p_list_BP);

// The header's number of tables, identifier and name; 0 or null (reported)
// without a "61850" block.
int32_t NumTablasHandlePProc(const LISTA_BLOQUES_PRC* p_list_BP);
const char* IdentHandlePProc(const LISTA_BLOQUES_PRC* p_list_BP);
const char* NombreHandlePProc(const LISTA_BLOQUES_PRC* p_list_BP);

// Rewrites a received identifier (eight characters and four bytes) in place
// into the text profiles are registered under: an eleven-character text
// stays; otherwise the four bytes become eight hexadecimal digits and the
// model-dependent part is starred. The buffer must hold at least 17 bytes
// (tam); a smaller one is reported and left as it was.
void NormalizaIdentificador(char* identificador, std::size_t tam);
constexpr std::size_t kTamIdentificadorNormalizado = 17;

// The masking of profile identifiers: an eleven-character text stays;
// otherwise characters 8 to 13 ("QX" models) or 8 to 15 become '*', the text
// lengthened to 16 characters when shorter. Characters, not bytes: a UTF-8
// character counts as one and is never cut.
std::string& EnmascaraIdentificador(std::string& identificador);

// The name of the profile registered under the identifier; null when none.
const char* ObtenPathPerfilProc(const char* identificador);
