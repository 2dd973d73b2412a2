#pragma once
// The trace log: one file, judged through the doors once and held open, each
// line appended by one write straight to it (nothing is kept in memory, so
// the file is complete even if the program dies); a file removed or replaced
// meanwhile is judged and opened again, and a size cap restarts the file.
// Called from the user-interface thread and from the channel reader threads:
// every write is serialised.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The tracer window, mirrored lines included. The Qt layer provides it.
class VentanaTraza {
 public:
  virtual ~VentanaTraza() = default;
  virtual void Escribe(const std::string& texto) = 0;
  virtual void Restaura() = 0;
};
// Gives the tracer window (an existing one when solo_propia allows it), or
// null when it cannot be created.
using FabricaVentanaTraza = std::function<VentanaTraza*(bool solo_propia)>;
void FijaFabricaVentanaTraza(FabricaVentanaTraza fabrica);

class CTraceMaker {
 public:
  static constexpr uint32_t kTamMaximoInicial = 0xA00000;  // 10 MiB

  CTraceMaker();
  virtual ~CTraceMaker();

  // Appends the text unchanged (enabled or not): tracer window and file.
  void Escribe(std::string_view texto);
  void Printf(const char* formato, ...) __attribute__((format(printf, 2, 3)));
  void PrintfSinSalto(const char* formato, ...) __attribute__((format(printf, 2, 3)));
  void VuelcaFichero(const char* path);
  void Configura(const char* nombre, int nivel_tam, int modo_ventana, bool solo_ventana_propia);
  bool CreaVentana();
  void Vacia();
  bool ActivaTraza(bool activa, const char* nombre);
  void BorraFichero();
  bool CopiaFichero(const char* nuevo, unsigned long num_bytes, unsigned long codigo_excepcion);
  void RestauraVentana();

  bool Activa() const { return activa_.load(); }
  std::string Fichero() const;
  uint32_t TamMaximo() const;
  int ModoVentana() const;
  bool SoloVentanaPropia() const;

 private:
  void EscribeFichero(std::string_view texto);
  // The name the file goes by from now on: the file held for another name
  // is let go. Caller holds mutex_.
  void FijaFichero(const std::string& nombre);
  void CierraFichero();

  std::atomic<bool> activa_{false};
  mutable std::recursive_mutex mutex_;
  std::string fichero_;
  int fd_ = -1;  // the file fichero_ named when it was judged
  bool solo_ventana_propia_ = false;
  uint32_t tam_maximo_ = kTamMaximoInicial;
  int modo_ventana_ = 0;
  VentanaTraza* ventana_ = nullptr;
  bool clave_pendiente_ = false;  // the last text ended on a "-PWS" switch
};

CTraceMaker* ObtenTraceMaker();
void DestruyeTraceMaker();

void TrazaPrintf(const char* formato, ...) __attribute__((format(printf, 1, 2)));
void TrazaPrintfSinSalto(const char* formato, ...) __attribute__((format(printf, 1, 2)));
void TrazaPrintfHora(const char* formato, ...) __attribute__((format(printf, 1, 2)));
void TrazaTexto(const char* texto);
void TrazaAsterisco();
void TrazaFinLinea();
void TrazaComms(const char* texto);
void TrazaFallo(const char* texto, const char* fichero, int linea);
void TrazaTX(bool solo_marca, const uint8_t* datos, int longitud);
void TrazaRX(const uint8_t* datos, int longitud);
void TrazaHex(bool solo_marca, const uint8_t* datos, int longitud, const char* texto);
void TrazaFichero(const char* path);
void VaciaTraza();
// Returns the previous enabled flag. A name under 2 characters selects
// "_TraceLog.txt" in the current folder.
bool ActivaTraza(bool activa, const char* nombre);
bool TrazaActiva();
void BorraFicheroTraza();
bool CopiaTrazaCrash(const char* nuevo, unsigned long num_bytes, unsigned long codigo_excepcion);
void MuestraVentanaTraza();

const char* NombreCodigoHook(int codigo);
const char* NombreMensajeVentana(unsigned mensaje);

// Scope objects: they only count the nesting level.
struct TRAZA_AMBITO {
  char funcion[64] = {};
};
void TrazaEntra(TRAZA_AMBITO* ambito, const char* funcion);
void TrazaSale(TRAZA_AMBITO* ambito);
// A scope for the life of the object: entry line now, exit line at its end.
class AmbitoTraza {
 public:
  explicit AmbitoTraza(const char* funcion) { TrazaEntra(&ambito_, funcion); }
  ~AmbitoTraza() { TrazaSale(&ambito_); }
  AmbitoTraza(const AmbitoTraza&) = delete;
  AmbitoTraza& operator=(const AmbitoTraza&) = delete;

 private:
  TRAZA_AMBITO ambito_;
};
int NivelAmbitoTraza();

// No device password reaches the trace in clear. The value after every
// "-PWS" switch (any case; after blanks, line ends, '=', ':' or ','; a quoted
// text, or else everything up to the line end or the next switch, blanks
// included) is replaced by asterisks, and frames that the link layer
// recognises as password frames are dumped as "*". A text that ends on a
// switch still waiting for its value sets *pendiente, and then the first
// value of the next text is the one hidden: give the same flag to every text
// of one stream (the trace keeps its own).
std::string EnmascaraClaves(std::string_view texto, bool* pendiente = nullptr);
// The same for one argument of a command line, where the argument's bounds
// are known: the whole argument after a lone "-PWS" switch, and everything
// after the separator of "-PWS=...", "-PWS:..." or "-PWS ...", become "****".
// *pendiente carries a lone switch over to the next argument.
std::string EnmascaraArgumento(std::string_view argumento, bool* pendiente);
std::vector<std::string> EnmascaraArgumentos(const std::vector<std::string>& argumentos);
// The arguments after the program's (argument 0) on one line, passwords
// masked, those holding blanks or empty in double quotes.
std::string LineaArgumentosTrazable(const std::vector<std::string>& argumentos);
using DetectorTramaClave = bool (*)(const uint8_t* datos, int longitud);
void FijaDetectorTramaClave(DetectorTramaClave detector);
