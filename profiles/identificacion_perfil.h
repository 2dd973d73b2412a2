#pragma once
// What identifies a profile (name, identifier, minimum program version) and a
// configuration file (identifier, version and checksum texts), read from the
// files themselves or from the two cache files that keep them between runs,
// keyed by path and last-write time.
//
// Cache files are text in Windows-1252, written and read as such: a count
// line, one line per entry with its fields separated by ", ", and a trailer.
// Text fields are written in double quotes and read back as they stand; an
// unquoted field (as older caches hold) reads '@' as '#'. Times are 64-bit
// seconds. What is written reads back the same, and is written again byte for
// byte.

#include <cstdint>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct ENTRADA_CACHE_PERFIL {
  std::string path;  // at most 254 characters
  std::string nombre;
  std::string identificador;  // masked
  int32_t version;
  int64_t tiempo;
};

struct ENTRADA_CACHE_CONFIGURACION {
  std::string path;
  std::string identidad;  // identifier_version_checksum, at most 127 characters
  int64_t tiempo;
};

constexpr int32_t kMaxEntradasCache = 32767;

// An in-memory cache: its entries in the file's order, and their positions
// by path, so that a look-up costs the entries of its own path and not the
// whole cache. Whatever may change the entries (filling, emptying, an entry
// reached to be written) makes the positions be taken again at the next
// look-up.
template <class Entrada>
class CacheIdentificacion {
 public:
  std::size_t size() const { return entradas_.size(); }
  bool empty() const { return entradas_.empty(); }
  const Entrada& operator[](std::size_t i) const { return entradas_[i]; }
  const Entrada& front() const { return entradas_.front(); }
  typename std::vector<Entrada>::const_iterator begin() const { return entradas_.begin(); }
  typename std::vector<Entrada>::const_iterator end() const { return entradas_.end(); }
  const std::vector<Entrada>& Entradas() const { return entradas_; }
  operator const std::vector<Entrada>&() const { return entradas_; }

  Entrada& operator[](std::size_t i) {
    indexada_ = false;
    return entradas_[i];
  }
  void clear() {
    indexada_ = false;
    entradas_.clear();
  }
  void push_back(Entrada e) {
    indexada_ = false;
    entradas_.push_back(std::move(e));
  }
  CacheIdentificacion& operator=(std::vector<Entrada> entradas) {
    indexada_ = false;
    entradas_ = std::move(entradas);
    return *this;
  }

  // The first entry with the same path (exact) and the same time, or null.
  const Entrada* Busca(const std::string& path, int64_t tiempo) {
    if (!indexada_) {
      posiciones_.clear();
      posiciones_.reserve(entradas_.size());
      for (std::size_t i = 0; i < entradas_.size(); ++i) posiciones_[entradas_[i].path].push_back(i);
      indexada_ = true;
    }
    const auto it = posiciones_.find(path);
    if (it == posiciones_.end()) return nullptr;
    for (const std::size_t i : it->second) {
      if (entradas_[i].tiempo == tiempo) return &entradas_[i];
    }
    return nullptr;
  }

 private:
  std::vector<Entrada> entradas_;
  std::unordered_map<std::string, std::vector<std::size_t>> posiciones_;
  bool indexada_ = false;
};

// The in-memory caches (process-wide).
CacheIdentificacion<ENTRADA_CACHE_PERFIL>& CachePerfiles();
CacheIdentificacion<ENTRADA_CACHE_CONFIGURACION>& CacheConfiguraciones();

// Empty the cache and fill it from the configuration's cache file (a missing
// file leaves it empty; a broken entry keeps the entries before it).
void InicCachePerfiles();
void InicCacheConfiguraciones();
// The same from a given file.
void LeeCachePerfiles(const std::string& path);
void LeeCacheConfiguraciones(const std::string& path);
// Write a cache file whole (through a temporary file renamed over it). An
// entry that would not read back the same (a text with a double quote, a line
// break, a character Windows-1252 lacks, or longer than the reader takes; a
// version out of its range) is left out: its file is read again next time.
// False, with the reason in *error, when the file could not be written.
bool EscribeCachePerfiles(const std::string& path, const std::vector<ENTRADA_CACHE_PERFIL>& entradas,
                          int* error = nullptr);
bool EscribeCacheConfiguraciones(const std::string& path, const std::vector<ENTRADA_CACHE_CONFIGURACION>& entradas,
                                 int* error = nullptr);

// The first entry with the same path (exact) and the same time.
bool BuscaCachePerfiles(const std::string& path, std::string& nombre, std::string& identificador, int32_t& version,
                        int64_t tiempo);
bool BuscaCacheConfiguraciones(const std::string& path, std::string& identidad, int64_t tiempo);

// Name, identifier and version of a profile, from the cache when its path and
// time match, else from the file's "61850" and "PROCOME30" blocks (an absent
// block leaves its outputs as they were). 1 when done, 0 when the file cannot
// be opened or a first field cannot be read.
int ObtenIdentPerfil(const std::string& path, std::string& nombre, std::string& identificador, int32_t& version,
                     int64_t tiempo);

// The identification line of a configuration file's "CFG_CABECERA" block:
// identifier, and when asked version and checksum ("****" when the line has
// none). False without the block or when the line cannot be read.
bool LeeIdentConfiguracion(const std::string& path, std::string& identificador, std::string* version,
                           std::string* checksum);
// With a time, the cache is asked first: a match gives its identity in
// identificador. Otherwise the time is set to 0 and the file is read.
bool ObtenIdentConfiguracion(const std::string& path, std::string& identificador, std::string* version,
                             std::string* checksum, int64_t* tiempo);

// Profile and configuration files that the readers above have opened: the
// caches are there so that a start with unchanged files opens none.
struct APERTURAS_IDENTIFICACION {
  int64_t perfiles = 0;
  int64_t configuraciones = 0;
};
APERTURAS_IDENTIFICACION& AperturasIdentificacion();
