#pragma once
// Checks of setting values read as text from a settings file, before they
// are stored into the PC copy: each refused value leaves one line in the
// import's result file and the import goes on. Also the short float text of
// the fileSet documents.

#include <string>
#include <unordered_map>

struct LOGICAL_DEVICE;
struct NODO_AJUSTE;

// Checks the text against the setting's type and limits. copia is the PC
// copy (1) from every caller; with 0 nothing is checked. The table is the one
// the file names (only its lines show it); -1 counts as 0. A refused value
// appends one line to fichero_resultado and gives false; a setting whose
// profile record is missing cannot be checked and passes.
bool ValidaValorImportado(NODO_AJUSTE* p_ajuste, int copia, int tabla, const char* valor,
                          const char* fichero_resultado);
// A refusal line of a setting's value laid out as the checks above write
// theirs ("<intId>\t<path>\tValue:<text>\tTable:<table>\t<why>"), for the
// faults the reader of a file finds itself. The reason comes translated.
void EscribeRechazoImportado(NODO_AJUSTE* p_ajuste, const std::string& tabla, const char* valor,
                             const char* fichero_resultado, const std::string& motivo);

// While one lives, the result lines of the device's settings take their
// fileSet identifier from an index of its FILESET entries made once, not from
// a walk of the whole list for every value checked: an import of a whole
// device checks as many values as it has entries. One at a time.
class IndiceIdentificadoresFileSet {
 public:
  explicit IndiceIdentificadoresFileSet(const LOGICAL_DEVICE* p_LD);
  ~IndiceIdentificadoresFileSet();
  IndiceIdentificadoresFileSet(const IndiceIdentificadoresFileSet&) = delete;
  IndiceIdentificadoresFileSet& operator=(const IndiceIdentificadoresFileSet&) = delete;

 private:
  const LOGICAL_DEVICE* p_LD_;
  IndiceIdentificadoresFileSet* anterior_;
  std::unordered_map<std::string, const char*> por_acronimo_;
  friend const char* IdentificadorFileSet(const char* acro, const LOGICAL_DEVICE* p_LD);
};

// The fileSet identifier of the setting with that acronym, "????" when none
// (BuscaEntradaFileset, through the live index of the device when there is
// one).
const char* IdentificadorFileSet(const char* acro, const LOGICAL_DEVICE* p_LD);

// An optional leading '-', then digits with at most one '.' ("", "-" and "."
// pass; blanks, '+' and exponents do not).
bool EsTextoDecimalConSigno(const char* texto);
// Digits only, not empty; with con_signo a leading '-' (alone too).
bool EsTextoEntero(const char* texto, bool con_signo);

// At most seven significant digits, no exponent and no trailing zeros after
// the point (8.123453 -> "8.12346", 1200 -> "1200", 0.05 -> "0.05").
std::string& TextoFloatCorto(std::string& texto, float valor);
