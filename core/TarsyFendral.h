#pragma once
// The arguments the companion configuration tool starts the program with:
// a language id ("0x" and four hexadecimal digits), and, when argument 6 is
// there too, the profile, the configuration identity, the two exchange files
// with the CID tool, parameter 6, a checksum, a configuration path and a new
// checksum. The object owns nothing: every text points into the argument
// vector or into the simulated parameter table, which outlive it.

#include <optional>
#include <string>
#include <vector>

class TarsyFendral {
 public:
  TarsyFendral() = default;
  // From the real command line, argument 0 being the program.
  TarsyFendral(int argc, const char* const* argv);
  // From the simulated parameter table (one row per argument, the program
  // first), which must outlive the object and not change.
  explicit TarsyFendral(const std::vector<std::string>& tabla);
  explicit TarsyFendral(std::vector<std::string>&&) = delete;  // the table must outlive the object
  virtual ~TarsyFendral() = default;
  TarsyFendral(const TarsyFendral&) = delete;
  TarsyFendral& operator=(const TarsyFendral&) = delete;

  // Non-null when the program was started with parameters.
  const char* GetIdiomaTexto() const { return idioma_; }
  bool LanzadoPorFendral() const { return lanzado_por_fendral_; }
  // True, and the id, when argument 1 is well formed; *idioma is left alone
  // otherwise.
  bool LeeIdioma(int* idioma) const;
  const char* GetPerfilCSV() const { return perfil_fendral_argc_2_; }
  const char* GetIdentConfig() const { return ident_config_argc_3_; }
  const char* GetCSVCID2Tarsy() const { return p_CSVCID2Tarsy_; }
  const char* GetCSVTarsy2CID() const { return p_CSVTarsy2CID_; }
  const char* GetParam6() const { return param6_; }
  const char* GetChkSum() const { return chksum_; }
  bool LeeChkSum(int* chksum) const;
  const char* GetPathCfg() const { return path_cfg_argc_8_; }
  const char* GetNuevoChk() const { return nuevo_chk_; }

  // Copies of arguments 2, 3, 8 and 9; nothing when absent.
  std::optional<std::string> DuplicaPerfilCSV() const { return Duplica(perfil_fendral_argc_2_); }
  std::optional<std::string> DuplicaIdentConfig() const { return Duplica(ident_config_argc_3_); }
  std::optional<std::string> DuplicaPathCfg() const { return Duplica(path_cfg_argc_8_); }
  std::optional<std::string> DuplicaNuevoChk() const { return Duplica(nuevo_chk_); }

  // -1 when the state is 0, 1, 2, 3 or 4 respectively, else 0.
  int EsSinParametros() const { return estado_ == 0 ? -1 : 0; }
  int EsSoloIdioma() const { return estado_ == 1 ? -1 : 0; }
  int EsParametrosCompletos() const { return estado_ == 2 ? -1 : 0; }
  int EsEstado3() const { return estado_ == 3 ? -1 : 0; }
  int EsEstado4() const { return estado_ == 4 ? -1 : 0; }
  int Estado() const { return estado_; }

  int SetIdiomaTexto(const char* v) { idioma_ = v; return 0; }
  int SetPerfilCSV(const char* v) { perfil_fendral_argc_2_ = v; return 0; }
  int SetIdentConfig(const char* v) { ident_config_argc_3_ = v; return 0; }
  int SetCSVCID2Tarsy(const char* v) { p_CSVCID2Tarsy_ = v; return 0; }
  int SetCSVTarsy2CID(const char* v) { p_CSVTarsy2CID_ = v; return 0; }
  int SetParam6(const char* v) { param6_ = v; return 0; }
  int SetChkSum(const char* v) { chksum_ = v; return 0; }
  int SetPathCfg(const char* v) { path_cfg_argc_8_ = v; return 0; }
  int SetNuevoChk(const char* v) { nuevo_chk_ = v; return 0; }
  int PonSinParametros() { estado_ = 0; return 0; }
  int PonSoloIdioma() { estado_ = 1; return 0; }
  int PonParametrosCompletos() { estado_ = 2; return 0; }
  int PonEstado3() { estado_ = 3; return 0; }
  int PonEstado4() { estado_ = 4; return 0; }
  // With valida the started-by-the-tool flag follows argument 1 again;
  // without it the flag is cleared.
  int ValidaIdioma(bool valida);

 private:
  void Construye(int argc, const char* const* argv);
  static std::optional<std::string> Duplica(const char* texto);

  const char* idioma_ = nullptr;
  bool lanzado_por_fendral_ = false;
  const char* perfil_fendral_argc_2_ = nullptr;
  const char* param6_ = nullptr;
  const char* ident_config_argc_3_ = nullptr;
  const char* p_CSVCID2Tarsy_ = nullptr;
  const char* p_CSVTarsy2CID_ = nullptr;
  const char* chksum_ = nullptr;
  const char* path_cfg_argc_8_ = nullptr;
  int estado_ = 0;
  const char* nuevo_chk_ = nullptr;
  std::vector<const char*> filas_;  // row pointers of the simulated table
};

// The companion-tool parameters of this run, set by the application's
// start-up (null before, and in tests that do not set them).
TarsyFendral* TarsyFendralPrograma();
void FijaTarsyFendralPrograma(TarsyFendral* fendral);
