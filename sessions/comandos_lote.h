#pragma once
// The commands of a batch run ("-app cli"): settings-file commands on an
// emulated session of a model, and device commands on the session an
// installation file opens. Each reports through lines of the run's result
// file.

#include <cstdint>
#include <string>

struct LOGICAL_DEVICE;

// One entry of a GETMEAS measures file: the element's name and its kind.
constexpr int32_t MEDIDA_BYTE = 0;    // one byte
constexpr int32_t MEDIDA_FLOAT = 1;   // 4-byte float
constexpr int32_t MEDIDA_ENTERO = 2;  // 4-byte integer
struct MEDIDA_CLI {
  char nombre[96];
  int32_t tipo;
};

// The result line of the first file of the program's own that could not be
// written since PrimerFalloEscrituraFichero was cleared ("[1008] Cannot
// write the file <path>: <reason>"); empty when none failed.
std::string TextoFalloEscritura();

// The emulated session of the command line's -MODEL model (found among the
// installed profiles without regard to case). False with its result line.
bool Inic_ses_cli(const char* fichero_resultado);
// GETFILESET, GETFILESETWITHDESC and CHECKFILESET on the emulated session
// opened last (its device is the last one of the open sessions), with their
// status line. A settings file is checked as SENDSETTINGS checks it: a
// CHECKFILESET file or a GETFILESET source with any refused value fails the
// command, and nothing is copied from it. The model and the -R text are
// taken for the callers' sake and not used.
bool EjecutaComandoFileSet(const char* modelo, const char* comando, const char* file_path,
                           const char* fichero_ajustes, const char* opcion_r, const char* fichero_resultado);
// GETFILESET or GETFILESETWITHDESC: the commands that write -FILEPATH.
bool EsGetFileSet(const char* comando);
bool ProcesaComandoFileSet(const char* comando, const char* file_path, const char* fichero_ajustes,
                           const char* fichero_resultado);
// An input file of a batch command: a regular file that opens for reading.
// Anything else (a folder, a FIFO, a device) is refused at once, never
// waited on.
bool FicheroEntradaLegible(const char* path);
// True when both files (the second may be absent) are input files
// FicheroEntradaLegible takes; otherwise the line to write is left in
// mensaje.
bool CompruebaFicherosCLI(const char* primero, const char* segundo, std::string* mensaje);

// SENDSETTINGS: imports the XML settings file and sends what it gives, and
// only that, whole or not at all: a file with any value the import refuses
// sends nothing. Each refusal, what the device refuses and why a send failed
// go to the result file (when one is given), one line each, and fail the
// command. Before the first table goes out, the device's values the send
// replaces are kept in a new fileSet file beside junto_a (the file the user
// named, of which `fichero` may be a private copy; beside `fichero` when
// null); the send stops at its first failure and says what each table holds.
bool ImportaYEnviaAjustes(LOGICAL_DEVICE* p_LD, const char* fichero, const char* fichero_resultado = nullptr,
                          const char* junto_a = nullptr);
// SENDCONF: sends a compact configuration (".cpt") file, once
// LeeCompactoParaEquipo has found it whole and made for the device; else its
// line goes to the result file and nothing is sent.
bool EnviaConfiguracionCLI(LOGICAL_DEVICE* p_LD, const char* fichero, const char* fichero_resultado);
// The compiled configuration SENDCONF writes in the work folder for the
// configuration file it sends.
std::string CompiladoEnvioCLI(const char* fichero);
// GETMEAS: reads the listed values and writes one line each to the result
// file. An empty list, a kind other than the three, or a kind that does not
// read what the device gives for the state (a date state none does) is
// refused before the device is asked; on a live device so is an element
// outside the status tree that its protocol profile lacks, or whose value
// is a date, of another length than the kind's ("No coincide tamanio:%s")
// or of another form. A phasor state is read as its two parts, its line
// "<name> = <real>, <imaginary>". A measure named twice, or a
// phasor beside one of its parts, is asked once and answers every line that
// names it. An element the device did not send gets the line "Elemento no
// recibido:%s" instead of a value, and the command fails.
bool PedirMedidasCLI(LOGICAL_DEVICE* p_LD, const MEDIDA_CLI* medidas, int32_t n_medidas,
                     const char* fichero_resultado);
