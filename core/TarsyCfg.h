#pragma once
// The program's configuration: its folder tree (templates, work files, user
// documents, settings database, log tool), the INI file "meltrix.ini" and the
// version texts of the program, the log tool and the settings database.
//
// One object per run: the application creates it first thing at start-up and
// registers it with FijaTarsyCfg; everything else reaches it through
// ObtenTarsyCfg. Start-up calls, in order: the constructor, PreparaDirectorios,
// LeeIni and at once EscribeIni, TrazaPaths.
//
// Paths are POSIX; every folder path ends in '/'. Accessors return pointers
// to the stored texts, valid until the object changes them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TarsyFendral;

namespace platform {
class FolderMaking;
class IniFile;
}

class TarsyCfg {
 public:
  // Languages the program has texts for; any other id becomes 9 (English).
  static constexpr int kIdiomaIngles = 9;
  // The longest viewer program or argument template the setters take.
  static constexpr std::size_t kTamTexto = 260;

  // Builds every path from the known folders and the executable's location,
  // reads the version texts and makes the temporary folder the work folder
  // of the file helpers. Reads no INI file.
  TarsyCfg();
  // Writes the whole INI file, but only once it has been read: a run that
  // ends before reading it must not replace the user's settings.
  virtual ~TarsyCfg();
  TarsyCfg(const TarsyCfg&) = delete;
  TarsyCfg& operator=(const TarsyCfg&) = delete;

  // Creates the folders and copies the templates; the first step that fails
  // stops it (false). Files of the program's data beside the executable
  // ("share/") that the templates and database folders lack are copied there
  // first, so that a first run finds them. A folder that cannot be made, or
  // in which the system would refuse a file the program keeps there (its
  // path longer than a path may be: a home too deep), is kept with the
  // system's reason (CarpetaNoCreada) before anything is made in it; the
  // language files are then read from the program's data beside the
  // executable, so that what the run says is still in the user's language.
  bool PreparaDirectorios();
  // Names the program's own files and folders to the doors (platform's
  // own_files.h), as PreparaDirectorios does first: before anything is read
  // or written in them, so that none is taken through another user's link.
  void AnotaPropios() const;
  // The first folder PreparaDirectorios could not make (the part of its path
  // the system refused, the whole path too long for it or for the files it
  // would hold, say) and the system's error number; false when every folder
  // was made.
  bool CarpetaNoCreada(std::string* carpeta, int* error) const;
  // Copies into the templates folder and the settings database every file
  // of origen + "Vantor/Setara/" and origen + "Vantor/Setara-DataBase/" that
  // they lack, keeping each file's time. The number of files copied, or -1
  // when a copy failed. When the system would refuse the path of one of
  // them, nothing is copied, and the folder is kept as CarpetaNoCreada's, as
  // is one that cannot be made (or is refused as another user's).
  int InstalaDatosPrograma(const char* origen);
  // The trace file of this process in the work folder, "_Tracelog<pid>.txt":
  // a batch run's, joined to the main trace at its end.
  std::string TrazaProceso() const;

  // Reads [DEBUG], [GENERAL], [DIRECTORIOS] and [APLICACIONES]. fendral holds
  // the companion tool's arguments (null when there are none).
  void LeeIni(const TarsyFendral* fendral);
  // Writes every key of the four sections; false when the file could not be
  // written.
  bool EscribeIni();
  void TrazaPaths() const;

  void LeeGeneral(const TarsyFendral* fendral);
  void LeeDirectorios();
  void LeeAplicaciones();
  void LeeDebug();
  bool EscribeGeneral();
  bool EscribeDirectorios();
  bool EscribeAplicaciones();
  bool EscribeDebug();
  // Reads one folder key; a value that names no existing folder gives the
  // default. No '/' is appended.
  void LeePathIni(const char* seccion, const char* clave, const char* defecto, std::string* destino) const;
  // Re-reads "DIRECTORIOS"/"pathcfgs" only.
  void LeePathCfgs();
  // Puts the six default folders back in place of the configured ones (in
  // memory only).
  void RestauraDirectorios();

  // 0, or -1 when the id is 0 (then nothing is written).
  int SetIdioma(int idioma);
  // 0, or -1 for null or a text of kTamTexto characters or more.
  int SetVisorOscilos(const char* programa);
  int SetArgumentosVisor(const char* argumentos);
  // Take a file or folder the user chose (see AsignaPath). SetPathCfgs writes
  // its key at once; the others reach the INI at exit.
  bool SetPathCfgs(const char* path);
  bool SetPathCrvs(const char* path);
  bool SetPathData(const char* path);
  bool SetPathOsc(const char* path);
  bool SetPathSbs(const char* path);
  bool SetPathSets(const char* path);
  int SetWarningLevel(uint32_t nivel);
  int SetLoggingLevel(uint32_t nivel);

  // The viewer program and its arguments for a COMTRADE base name: each
  // blank- or tab-separated token of the argument template, the macros
  // expanded. The list is started without a shell. -1 when an argument is
  // null, else 0.
  int ArgumentosVisor(std::string* programa, std::vector<std::string>* argumentos, const char* base) const;
  // The four macro names, each with its terminator, one after the other, and
  // *cuenta = 4. -1 (cuenta untouched) for a null or too small buffer.
  static int ListaMacrosVisor(int* cuenta, char* buffer, std::size_t tam);

  // Creates every missing folder of an absolute path; text after the last
  // '/' is a file name and is ignored. -2 for null, -1 when a folder cannot be
  // created (or a file stands in the way: ENOTDIR), with the reason in errno
  // and, given fallida, the folder that failed; 0 otherwise; a relative path
  // creates nothing and gives 0. The path is walked as the write doors walk
  // it (no link another user planted followed, no folder another user made
  // in a sticky folder gone into: EACCES), and a failure leaves none of the
  // folders it made. Given hechas, the folders made are that making's, for
  // the caller to keep once what it puts in them is written; otherwise they
  // stay.
  static int CreaDirectorios(const char* path, std::string* fallida = nullptr,
                             platform::FolderMaking* hechas = nullptr);
  // Checks that a file can be written at path: where nothing exists, its
  // folders are created (-1 on failure) and a file is created (-2 on failure)
  // and removed; an existing file must open for writing (-2 otherwise) and is
  // left as it was. 0 when writable; on failure errno says why.
  static int CompruebaEscritura(const char* path);
  // Copies the files of origen that match the pattern ("*.*" is every file)
  // into destino: a missing target always; an existing one only with
  // reemplaza, and then with solo_mas_nuevos only when the template was
  // written strictly later. Copies keep the template's time. -1 when an
  // argument is null or a copy failed (the others are still made), else 0.
  static int CopiaPlantillas(const char* patron, const char* origen, const char* destino, bool reemplaza,
                             bool solo_mas_nuevos);
  // Cuts the path at its last '/', a final '/' being dropped first
  // ("/a/b/" and "/a/b" give "/a"); false, unchanged, when no '/' is left
  // after the first character.
  static bool QuitaUltimoDirectorio(std::string* path);
  // Stores in *miembro the folder of a file or folder the user chose, with a
  // final '/': a missing path is cut once, a file is cut to its folder; when
  // the result does not exist the member keeps its value.
  static void AsignaPath(std::string* miembro, const char* path);
  // The same in place, without the final '/'; always true.
  static bool NormalizaPath(std::string* path);
  // Last-write times: -1 when the first file cannot be opened, 1 when only
  // the first can, else the sign of the first time against the second.
  static int ComparaFechasFicheros(const char* primero, const char* segundo);

  int GetIdioma() const { return idioma_; }
  const char* GetCliente() const { return cliente_.c_str(); }
  const char* GetVersionPrograma() const { return version_programa_.c_str(); }
  const char* GetVersionBrimwell() const { return version_brimwell_.c_str(); }
  const char* GetVersionBaseDatos() const { return version_base_datos_.c_str(); }
  const char* GetVisorOscilos() const { return visor_oscilos_.c_str(); }
  // False while the viewer is the shipped "VACANTE" (or blank): none is set.
  bool HayVisorOscilos() const;
  const char* GetArgumentosVisor() const { return argumentos_visor_.c_str(); }
  // The text editor's program and first arguments, separated by blanks: a
  // program that stays until its window is closed. None set: the program's
  // own viewer, which every machine has.
  static constexpr const char* kEditorTextoDefecto = "";
  const char* GetEditorTexto() const { return editor_texto_.c_str(); }
  uint32_t GetWarningLevel() const { return warning_level_; }
  uint32_t GetLoggingLevel() const { return logging_level_; }

  const char* GetPathPrp() const { return path_prp_.c_str(); }
  const char* GetPathIdm() const { return path_idm_.c_str(); }
  const char* GetPathIdmCpt() const { return path_idmcpt_.c_str(); }
  const char* GetPathBrimwell() const { return path_brimwell_.c_str(); }
  const char* GetPathDoc() const { return path_doc_.c_str(); }
  const char* GetPathIni() const { return path_ini_.c_str(); }
  const char* GetPathSubstations() const { return path_substations_.c_str(); }
  const char* GetPathSbs() const { return path_sbs_.c_str(); }
  const char* GetPathCfgs() const { return path_cfgs_.c_str(); }
  const char* GetPathCrvs() const { return path_crvs_.c_str(); }
  const char* GetPathSettings() const { return path_settings_.c_str(); }
  const char* GetPathSets() const { return path_sets_.c_str(); }
  const char* GetPathData() const { return path_data_.c_str(); }
  const char* GetPathAutomatic() const { return path_automatic_.c_str(); }
  const char* GetPathOscilos() const { return path_oscilos_.c_str(); }
  const char* GetPathOsc() const { return path_osc_.c_str(); }
  const char* GetPathWorkXml() const { return path_work_xml_.c_str(); }
  const char* GetPathTmp() const { return path_tmp_.c_str(); }
  const char* GetPathCrash() const { return path_crash_.c_str(); }
  const char* GetExeBrimwell() const { return exe_brimwell_.c_str(); }
  const char* GetParamsBrimwell() const { return params_brimwell_.c_str(); }
  const char* GetResultBrimwell() const { return result_brimwell_.c_str(); }
  const char* GetPathUsuarios() const { return path_usuarios_.c_str(); }
  const char* GetPathPosicion() const { return path_posicion_.c_str(); }
  const char* GetCachePerfiles() const { return cache_perfiles_.c_str(); }
  const char* GetCacheConfiguraciones() const { return cache_configuraciones_.c_str(); }
  const char* GetPathTraceLog() const { return path_trace_log_.c_str(); }
  const char* GetCfpTemporal() const { return cfp_temporal_.c_str(); }
  const char* GetPathDocDtd() const { return doc_dtd_.c_str(); }
  const char* GetDocXsd() const { return doc_xsd_.c_str(); }
  const char* GetDocXml() const { return doc_xml_.c_str(); }
  const char* GetDocSet() const { return doc_set_.c_str(); }
  const char* GetFilesetXsd() const { return fileset_xsd_.c_str(); }
  const char* GetDpfXsd() const { return dpf_xsd_.c_str(); }
  const char* GetSclXsd() const { return scl_xsd_.c_str(); }
  const char* GetImagenCliente() const { return imagen_cliente_.c_str(); }
  const char* GetDocXslt() const { return doc_xslt_.c_str(); }
  const char* GetTemporalDtd() const { return temporal_dtd_.c_str(); }
  const char* GetTemporalXml() const { return temporal_xml_.c_str(); }
  const char* GetPrintAjustes() const { return print_ajustes_.c_str(); }
  const char* GetPrintHistoricos() const { return print_historicos_.c_str(); }
  const char* GetPrintSucesos() const { return print_sucesos_.c_str(); }
  const char* GetPrintFaltas() const { return print_faltas_.c_str(); }
  const char* GetPrintDatosTabulados() const { return print_datos_tabulados_.c_str(); }
  const char* GetPathIdiomas() const { return path_idiomas_.c_str(); }
  const char* GetInfoIdm() const { return info_idm_.c_str(); }
  const char* GetMiIdioma() const { return mi_idioma_.c_str(); }
  const char* GetPathExe() const { return path_exe_.c_str(); }
  const char* GetPathLngMng() const { return path_lng_mng_.c_str(); }
  const char* GetNombreExe() const { return nombre_exe_.c_str(); }
  // The INI file itself.
  const char* GetPathFicheroIni() const { return path_fichero_ini_.c_str(); }
  // The INI as last read or written: the file is read again only when it
  // changed on disk since, so that a start reads it once.
  const platform::IniFile& Ini() const;
  // How many times the INI file was read from disk.
  int LecturasIni() const { return lecturas_ini_; }

 private:
  // What tells whether the file changed: its identity, size and time.
  struct SelloFichero {
    bool existe = false;
    uint64_t dispositivo = 0;
    uint64_t nodo = 0;
    int64_t tam = 0;
    int64_t segundos = 0;
    int64_t nanosegundos = 0;
    bool operator==(const SelloFichero&) const = default;
  };
  static SelloFichero SelloDe(const std::string& path);
  // The language files from the program's data beside the executable, when
  // the work folder's are not there.
  void IdiomasDelPrograma();
  // The first folder that cannot be made, with the system's reason; the
  // language files then come from the program's data.
  void AnotaCarpetaNoCreada(const std::string& carpeta, int error);
  // The program's own files, by their paths.
  std::vector<std::string> FicherosPropios() const;
  // The INI in memory, read again first when the file changed.
  platform::IniFile& IniActual() const;
  // Writes the INI in memory as it stands; false (traced) when it cannot.
  bool GuardaIniActual();
  bool GuardaIni(bool general, bool directorios, bool aplicaciones, bool debug);
  void LeeGeneral(const platform::IniFile& ini, const TarsyFendral* fendral);
  void LeeDirectorios(const platform::IniFile& ini);
  void LeeDebug(const platform::IniFile& ini);
  void LeeAplicaciones(const platform::IniFile& ini);

  int idioma_ = 0;
  std::string cliente_;

  // Bases.
  std::string base_;  // settings database
  std::string pd_;    // templates
  std::string la_;    // work files
  std::string doc_;   // user documents
  std::string pub_;   // public folder, without a final '/'

  std::string path_prp_;
  std::string path_idm_;
  std::string path_idmcpt_;
  std::string path_brimwell_;
  std::string path_doc_;
  std::string path_ini_;
  std::string path_substations_;
  std::string path_sbs_;
  std::string path_ini_plantilla_;
  std::string path_substations_plantilla_;
  std::string path_cfgs_defecto_;
  std::string path_cfgs_;
  std::string path_crvs_defecto_;
  std::string path_crvs_;
  std::string path_settings_;
  std::string path_sets_;
  std::string path_data_defecto_;
  std::string path_data_;
  std::string path_automatic_;
  std::string path_oscilos_;
  std::string path_osc_;
  std::string path_work_xml_;
  std::string path_schema_others_;
  std::string path_schema_ed2_;
  std::string path_work_idm_;
  std::string path_xml_plantilla_;
  std::string path_schema_others_plantilla_;
  std::string path_schema_ed2_plantilla_;
  std::string path_idm_plantilla_;
  std::string path_tmp_;
  std::string path_tmp_plantilla_;
  std::string path_crash_;
  std::string exe_brimwell_;
  std::string params_brimwell_;
  std::string result_brimwell_;
  std::string path_fichero_ini_;
  std::string path_usuarios_;
  std::string path_posicion_;
  std::string cache_perfiles_;
  std::string cache_configuraciones_;
  std::string path_trace_log_;
  std::string cfp_temporal_;
  std::string doc_dtd_;
  std::string doc_xsd_;
  std::string doc_xml_;
  std::string doc_set_;
  std::string fileset_xsd_;
  std::string dpf_xsd_;
  std::string scl_xsd_;
  std::string imagen_cliente_;
  std::string doc_xslt_;
  std::string temporal_dtd_;
  std::string temporal_xml_;
  std::string print_ajustes_;
  std::string print_historicos_;
  std::string print_sucesos_;
  std::string print_faltas_;
  std::string print_datos_tabulados_;
  std::string path_idiomas_;
  std::string info_idm_;
  std::string mi_idioma_;
  std::string path_exe_;
  std::string path_lng_mng_;
  std::string nombre_exe_;

  std::string version_programa_;
  std::string version_brimwell_;
  std::string version_base_datos_;
  std::string visor_oscilos_;
  std::string argumentos_visor_;
  std::string editor_texto_ = kEditorTextoDefecto;
  uint32_t warning_level_ = 0;
  uint32_t logging_level_ = 0;

  std::string carpeta_no_creada_;
  int error_carpeta_ = 0;

  bool ini_leido_ = false;
  mutable std::unique_ptr<platform::IniFile> ini_;
  mutable SelloFichero sello_ini_;
  mutable int lecturas_ini_ = 0;
};

// One viewer macro expanded for a base name: "$(Comtrade)" the base itself,
// "$(ComtradeHdr)", "$(ComtradeCfg)" and "$(ComtradeDat)" the base with ".hdr",
// ".cfg" and ".dat"; any other token unchanged. Empty for a null argument.
std::string ExpandeMacroVisor(const char* token, const char* base);

// The configuration of this run; null until one is registered.
TarsyCfg* ObtenTarsyCfg();
// Registers the configuration (null clears it). The caller keeps ownership;
// an object being destroyed unregisters itself.
void FijaTarsyCfg(TarsyCfg* cfg);
