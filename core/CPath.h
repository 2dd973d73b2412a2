#pragma once
// A file path, optionally followed by command-line arguments, split into its
// folder, file name, extension and arguments, and rebuilt. Paths are POSIX:
// '/' separates folders, and there is no drive (Carpeta is the directory).
// A leading dot belongs to the name (".perfil" has no extension).

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

class CPath {
 public:
  class CArgument {
   public:
    virtual ~CArgument() = default;
    // name = text without '/', '-' and blanks; the switch character becomes
    // the one removed ('-' wins over '/').
    void PonNombre(std::string_view texto);

    char cambio = '/';
    std::string nombre;
    std::string valor;
  };

  // What the system reports of an open file.
  struct INFO_FICHERO {
    uint32_t atributos = 0;  // the file's mode bits
    int64_t creacion = 0;    // C times
    int64_t ultimo_acceso = 0;
    int64_t ultima_escritura = 0;
    uint64_t volumen = 0;
    uint32_t tam_alto = 0;
    uint32_t tam_bajo = 0;
    uint32_t enlaces = 0;
    uint32_t indice_alto = 0;
    uint32_t indice_bajo = 0;
  };

  // Kinds of PonRutaEspecial.
  static constexpr int kLineaComandos = 0;  // the process's command line, with its arguments
  static constexpr int kEjecutable = 1;     // the executable's full path

  CPath() = default;
  CPath(std::string_view texto, bool carpeta = false, bool argumentos = false);
  explicit CPath(int tipo);
  virtual ~CPath() = default;
  CPath(const CPath&) = default;
  CPath& operator=(const CPath&) = default;

  // Splits the text. With carpeta the whole path names a folder; with
  // argumentos what follows the first blank outside double quotes is the
  // argument text.
  void PonRuta(std::string_view texto, bool carpeta, bool argumentos);
  CPath& AsignaRuta(std::string_view texto);
  // 0 when the kind is known; any other kind leaves the object unchanged and
  // gives kind - 1.
  int PonRutaEspecial(int tipo);

  const std::string& Texto() const { return texto_; }
  std::string Carpeta() const { return unidad_ + directorio_; }
  const std::string& Nombre() const { return nombre_; }
  const std::string& Extension() const { return extension_; }
  std::string ExtensionConPunto() const;
  std::string NombreConExtension() const;
  // i < 0: the whole directory; else folder part i, empty beyond the last.
  std::string Directorio(int i = -1);
  int NumDirectorios();
  bool TieneNombre() const { return !nombre_.empty(); }
  bool EsLocal() const;
  bool EsRelativa() const { return relativa_ != 0; }

  // With texto_guardado the text last set; else the parts joined, and with
  // argumentos a blank and the argument text after them.
  std::string ComponeRuta(bool argumentos, bool texto_guardado);
  // The composed path without arguments, kept until the next call.
  const char* RutaCompleta();
  void PartesDirectorio();
  // The label of the file system that holds the path; empty when it has none.
  const std::string& Volumen();
  bool ExisteFichero() const;
  bool ExisteCarpeta() const;
  // POSIX has a single form of each path: both give the composed path.
  std::string RutaLarga() const;
  std::string RutaCorta() const;
  // For a path that is not absolute: base + '/' + path, "." and ".."
  // resolved; empty for an absolute path or an empty base.
  std::string RutaAbsoluta(std::string_view base) const;
  // For an absolute path: the path as seen from the folder, without a
  // leading "./"; empty for a path that is not absolute.
  std::string RutaRelativa(std::string_view desde) const;
  bool LeeInfoFichero();
  const INFO_FICHERO& InfoFichero() const { return info_; }
  bool TamanoFichero(uint64_t* tam);
  // tipo 0 creation, 2 last write, any other last access.
  bool FechaFichero(int64_t* tiempo, int tipo);

  void PonArgumentos(std::string_view texto);
  void AnalizaArgumentos();
  int NumArgumentos();
  int BuscaArgumento(std::string_view nombre);
  void PonArgumento(std::string_view nombre, std::string_view valor);
  void QuitaArgumento(int indice);
  // indice < 0: the argument text (rebuilt from the list when empty); else
  // the name (con_nombre) or the value of that argument.
  std::string ArgumentosTexto(int indice, bool con_nombre = false);
  const std::vector<CArgument>& Argumentos() const { return argumentos_; }

 private:
  std::string Compuesta() const;
  void GuardaArgumento(CArgument* pendiente);

  std::string texto_;
  std::string unidad_;
  std::string volumen_;
  std::vector<std::string> partes_;
  std::string directorio_;
  std::string nombre_;
  std::string extension_;
  std::string texto_argumentos_;
  std::vector<CArgument> argumentos_;
  int32_t relativa_ = 0;
  INFO_FICHERO info_;
  std::string ruta_completa_;
};

// The text with '/' appended when it does not end in one; empty stays empty.
std::string AnadeSeparadorFinal(std::string_view texto);
// The text without one trailing '/'; the root "/" stays as it is.
std::string QuitaSeparadorFinal(std::string_view texto);
