// Every file the program and its tools read by name opens through the one
// read door of platform/ (without waiting, a regular file only): no source of
// theirs opens a file to read by itself, nor hands a file's name to a library
// that opens it. The kernel's own files (/proc, /sys) and the serial-device
// folders are read by their names. The sources are read as text and every
// read-open found outside the door is named with its place.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/core/escaneo_fuentes.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using escaneo::Argumentos;
using escaneo::EsDeNombre;
using escaneo::Palabra;
using escaneo::Recorta;
using escaneo::SinComentarios;

// The door itself is the one place that opens a file to read; the record
// of the program's own files beside it opens only handles on folders, for
// their identity (O_PATH: nothing is read).
const char* const kPuerta = "platform/read_regular.cpp";
const char* const kPropios = "platform/own_files.cpp";

// What is read by its own name: the kernel's files and the serial-device
// folders, which hold no user's file and where nothing waits.
const char* const kNombresDelSistema[] = {"\"/proc/", "\"/sys/", "\"/dev/serial/", "\"/run/udev/"};

bool DelSistema(const std::string& argumento) {
  for (const char* n : kNombresDelSistema)
    if (argumento.find(n) != std::string::npos) return true;
  return false;
}

// A mode that reads: a literal with an 'r', or one that is not a literal.
bool ModoQueLee(const std::string& modo) {
  const std::string m = Recorta(modo);
  return m.empty() || m.front() != '"' || m.find('r') != std::string::npos;
}

bool Escribe(const std::string& argumentos) {
  for (const char* marca : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "WriteOnly", "ReadWrite",
                            "Append", "Truncate", "NewOnly"}) {
    if (Palabra(argumentos, marca)) return true;
  }
  return false;
}

// The libraries' readers that take a file's name and open it themselves.
const char* const kLectoresPorNombre[] = {
    "xmlReadFile",          "xmlCtxtReadFile",        "xmlParseFile",          "xmlRecoverFile",
    "xmlSAXParseFile",      "xmlSAXUserParseFile",    "xmlCreateFileParserCtxt", "xmlCreateURLParserCtxt",
    "xmlSchemaNewParserCtxt", "xmlRelaxNGNewParserCtxt", "xmlReaderForFile",    "xmlNewTextReaderFilename",
    "xmlParserInputBufferCreateFilename", "htmlReadFile", "htmlParseFile",    "htmlCtxtReadFile",
    "xsltParseStylesheetFile", "xsltLoadStylesheetPI", "unzOpen",             "unzOpen64",
    // OpenSSL's certificate, key and authority readers, and its file BIOs
    "SSL_CTX_use_certificate_file", "SSL_CTX_use_certificate_chain_file", "SSL_CTX_use_PrivateKey_file",
    "SSL_CTX_use_RSAPrivateKey_file", "SSL_CTX_use_serverinfo_file", "SSL_use_certificate_file",
    "SSL_use_certificate_chain_file", "SSL_use_PrivateKey_file", "SSL_use_RSAPrivateKey_file",
    "SSL_CTX_load_verify_locations", "SSL_CTX_load_verify_file", "SSL_CTX_load_verify_dir",
    "SSL_CTX_load_verify_store", "SSL_load_client_CA_file", "SSL_load_client_CA_file_ex",
    "SSL_add_file_cert_subjects_to_stack", "SSL_add_dir_cert_subjects_to_stack", "X509_STORE_load_locations",
    "X509_STORE_load_locations_ex", "X509_STORE_load_file", "X509_STORE_load_file_ex", "X509_STORE_load_path",
    "X509_STORE_load_store", "X509_STORE_load_store_ex", "X509_LOOKUP_load_file", "X509_LOOKUP_load_file_ex",
    "X509_LOOKUP_add_dir", "X509_load_cert_file", "X509_load_crl_file", "X509_load_cert_crl_file",
    "X509_load_cert_crl_file_ex", "OSSL_STORE_open", "OSSL_STORE_open_ex", "BIO_read_filename", "BIO_rw_filename",
    "RAND_load_file", "CONF_modules_load_file", "NCONF_load"};

// minizip's opens that take the caller's file functions: by name when given none.
const char* const kZipConFunciones[] = {"unzOpen2", "unzOpen2_64"};

struct Hallazgo {
  std::size_t posicion;
  std::string que;
};

// The '(' of a call to `nombre` at `pos`, or npos when the name there is
// part of a longer one or no call.
std::size_t Llamada(const std::string& codigo, std::size_t pos, const std::string& nombre) {
  if (pos > 0 && EsDeNombre(codigo[pos - 1])) return std::string::npos;
  std::size_t abre = pos + nombre.size();
  while (abre < codigo.size() && std::isspace(static_cast<unsigned char>(codigo[abre])) != 0) ++abre;
  return abre < codigo.size() && codigo[abre] == '(' ? abre : std::string::npos;
}

// The name the call at `pos` is made on (`x.open(`, `x->open(`), or empty.
std::string Receptor(const std::string& codigo, std::size_t pos) {
  std::size_t fin = pos;
  if (fin >= 1 && codigo[fin - 1] == '.') {
    fin -= 1;
  } else if (fin >= 2 && codigo.compare(fin - 2, 2, "->") == 0) {
    fin -= 2;
  } else {
    return {};
  }
  std::size_t inicio = fin;
  while (inicio > 0 && EsDeNombre(codigo[inicio - 1])) --inicio;
  return codigo.substr(inicio, fin - inicio);
}

// A memory buffer of Qt declared in the text under that name: its opens
// read no file.
bool EsBufferQt(const std::string& codigo, const std::string& nombre) {
  return !nombre.empty() && (Palabra(codigo, "QBuffer " + nombre) || Palabra(codigo, "QBuffer* " + nombre));
}

// Every read-open by name in a source text: fopen/freopen, zlib's gzopen
// and OpenSSL's BIO_new_file with a mode that reads, open/openat without a
// write flag, a stream type that reads, a Qt file opened to read by its own
// name, and a library's reader handed a file's name. The kernel's files
// named as such are let through.
std::vector<Hallazgo> LecturasEn(const std::string& fuente) {
  const std::string t = SinComentarios(fuente);
  const std::string codigo = SinComentarios(fuente, true);
  std::vector<Hallazgo> hallados;
  const auto nombra = [](const std::string& nombre, const std::vector<std::string>& args) {
    std::string todos;
    for (const std::string& a : args) todos += (todos.empty() ? "" : ",") + a;
    return nombre + "(" + Recorta(todos) + ")";
  };
  for (const char* llamada :
       {"fopen", "fopen64", "freopen", "gzopen", "gzopen64", "BIO_new_file", "open", "openat", "open64"}) {
    const std::string nombre = llamada;
    for (std::size_t pos = codigo.find(nombre); pos != std::string::npos; pos = codigo.find(nombre, pos + 1)) {
      const std::size_t abre = Llamada(codigo, pos, nombre);
      if (abre == std::string::npos) continue;
      const std::vector<std::string> args = Argumentos(t, abre);
      std::string todos;
      for (const std::string& a : args) todos += a + ",";
      const std::string receptor = Receptor(codigo, pos);
      bool lee = false;
      std::string ruta = args[0];
      if (nombre == "fopen" || nombre == "fopen64" || nombre == "freopen" || nombre == "gzopen" ||
          nombre == "gzopen64" || nombre == "BIO_new_file") {
        lee = args.size() >= 2 && ModoQueLee(args[1]);
      } else if (nombre == "open" && !receptor.empty()) {
        // A Qt file opened to read under its own name; one opened on a
        // descriptor or a stream the doors gave takes that first.
        lee = Palabra(args[0], "ReadOnly") && !Escribe(todos) && !EsBufferQt(codigo, receptor);
      } else if (Receptor(codigo, pos).empty() && !(pos >= 2 && codigo.compare(pos - 2, 2, "::") == 0 &&
                                                    pos >= 3 && EsDeNombre(codigo[pos - 3]))) {
        // A mode after the flags is given only to make a file: a write. A
        // handle with O_PATH reads nothing: it holds what it names (a
        // folder just made, say) by its identity.
        const std::size_t flags = nombre == "openat" ? 2 : 1;
        if (nombre == "openat" && args.size() > 1) ruta = args[1];
        lee = args.size() == flags + 1 && !Escribe(todos) && !Palabra(todos, "O_PATH");
      }
      if (lee && !DelSistema(ruta)) hallados.push_back({pos, nombra(nombre, args)});
    }
  }
  for (const char* lector : {"ifstream", "wifstream", "basic_ifstream", "filebuf", "wfilebuf", "basic_filebuf"}) {
    const std::string tipo = lector;
    for (std::size_t pos = codigo.find(tipo); pos != std::string::npos; pos = codigo.find(tipo, pos + 1)) {
      if (pos > 0 && EsDeNombre(codigo[pos - 1])) continue;
      if (pos + tipo.size() < codigo.size() && EsDeNombre(codigo[pos + tipo.size()])) continue;
      // The header's name in an include is no use of the type.
      const std::size_t linea = codigo.rfind('\n', pos) + 1;
      if (codigo.compare(linea, 8, "#include") == 0) continue;
      const std::size_t fin = t.find(';', pos);
      if (DelSistema(t.substr(pos, fin == std::string::npos ? std::string::npos : fin - pos))) continue;
      hallados.push_back({pos, tipo});
    }
  }
  for (const char* lector : kLectoresPorNombre) {
    const std::string nombre = lector;
    for (std::size_t pos = codigo.find(nombre); pos != std::string::npos; pos = codigo.find(nombre, pos + 1)) {
      const std::size_t abre = Llamada(codigo, pos, nombre);
      if (abre != std::string::npos) hallados.push_back({pos, nombra(nombre, Argumentos(t, abre))});
    }
  }
  for (const char* lector : kZipConFunciones) {
    const std::string nombre = lector;
    for (std::size_t pos = codigo.find(nombre); pos != std::string::npos; pos = codigo.find(nombre, pos + 1)) {
      const std::size_t abre = Llamada(codigo, pos, nombre);
      if (abre == std::string::npos) continue;
      const std::vector<std::string> args = Argumentos(t, abre);
      const std::string funciones = args.size() >= 2 ? Recorta(args[1]) : std::string();
      if (funciones.empty() || funciones == "nullptr" || funciones == "NULL" || funciones == "0") {
        hallados.push_back({pos, nombra(nombre, args)});
      }
    }
  }
  return hallados;
}

// The scanner itself finds each form of read-open and lets the doors' own
// calls, opens by descriptor, the kernel's files and writes pass.
TEST(LecturasFuentes, TheScannerFindsEveryFormOfReadOpen) {
  struct Caso {
    const char* fuente;
    std::size_t hallados;
  };
  const Caso casos[] = {
      {R"(FILE* f = std::fopen(path.c_str(), "rb");)", 1},
      {R"(FILE* f = fopen(Nombre(a, b).c_str(),
                          "r");)", 1},
      {R"(FILE* f = std::fopen(p, modo);)", 1},
      {R"(FILE* f = std::fopen(p, "r+b");)", 1},
      {R"(FILE* f = std::fopen(p, "wb");)", 0},
      {R"(FILE* f = std::freopen(p, "r", stdin);)", 1},
      {R"(gzFile gz = gzopen(path.c_str(), "rb");)", 1},
      {R"(gzFile gz = gzopen64(path, modo);)", 1},
      {R"(gzFile gz = gzopen(path, "wb9");)", 0},
      {R"(gzFile gz = gzdopen(fd, "rb");)", 0},
      {R"(std::ifstream in(path, std::ios::binary);)", 1},
      {R"(std::ifstream in;
          in.open(path);)", 1},
      {R"(#include <fstream>
          std::ofstream out(path);)", 0},
      {R"(std::filebuf b; b.open(path, std::ios::in);)", 1},
      {R"(int fd = ::open(path, O_RDONLY | O_CLOEXEC);)", 1},
      {R"(int fd = open(path,
                      O_RDONLY | O_NONBLOCK);)", 1},
      {R"(int fd = ::openat(dir, name, O_RDONLY);)", 1},
      {R"(int fd = ::open(path, O_WRONLY | O_CREAT, 0666);)", 0},
      {R"(int fd = ::open(path.c_str(), open_flags, mode);)", 0},
      {R"(int fd = ::open(path.c_str(), flags);)", 1},
      {R"(int fd = ::open(ruta.c_str(), O_RDWR | O_NOCTTY);)", 0},
      {R"(fd = ::openat(folder, name->c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);)", 0},
      {R"(fd = ::openat(folder, name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);)", 1},
      {R"(QFile fichero(ruta);
          if (fichero.open(QIODevice::ReadOnly)) {})", 1},
      {R"(fichero->open(QIODevice::ReadOnly | QIODevice::Text);)", 1},
      {R"(fichero.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);)", 0},
      {R"(QBuffer buffer(&datos);
          buffer.open(QIODevice::ReadOnly);)", 0},
      {R"(xmlDocPtr d = xmlReadFile(path, nullptr, 0);)", 1},
      {R"(d = xmlCtxtReadFile(ctxt, path, nullptr, opciones);)", 1},
      {R"(xmlSchemaParserCtxtPtr p = xmlSchemaNewParserCtxt(xsd);)", 1},
      {R"(xsltStylesheetPtr e = xsltParseStylesheetFile(BAD_CAST hoja);)", 1},
      {R"(xmlDocPtr d = xmlCtxtReadFd(ctxt, fd, path, nullptr, opciones);)", 0},
      {R"(xmlSchemaParserCtxtPtr p = xmlSchemaNewDocParserCtxt(doc);)", 0},
      {R"(unzFile z = unzOpen64(path);)", 1},
      {R"(unzFile z = unzOpen(path);)", 1},
      {R"(unzFile z = unzOpen2_64(path, nullptr);)", 1},
      {R"(unzFile z = unzOpen2_64(nombre, &funciones);)", 0},
      {R"(if (unzOpenCurrentFile(z) != UNZ_OK) {})", 0},
      {R"(if (SSL_CTX_use_certificate_chain_file(ctx, cert.c_str()) != 1 ||
              SSL_CTX_use_PrivateKey_file(ctx, clave.c_str(), SSL_FILETYPE_PEM) != 1) {})", 2},
      {R"(SSL_CTX_load_verify_locations(ctx, ca, nullptr);)", 1},
      {R"(X509_STORE_load_file(almacen, ca); X509_LOOKUP_load_file(busca, ca, X509_FILETYPE_PEM);)", 2},
      {R"(BIO* b = BIO_new_file(path, "r");)", 1},
      {R"(BIO* b = BIO_new_file(path, "wb");)", 0},
      {R"(BIO* b = BIO_new(BIO_s_file()); BIO_read_filename(b, path);)", 1},
      {R"(BIO* b = BIO_new_mem_buf(bytes.data(), n);
          X509* x = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
          SSL_CTX_use_certificate(ctx, x); SSL_CTX_use_PrivateKey(ctx, k); X509_STORE_add_cert(almacen, x);)", 0},
      {R"(int fd = platform::OpenRegularForReading(path, &error);)", 0},
      {R"(std::FILE* f = platform::OpenRegularFileForReading(path, "rb");)", 0},
      {R"(std::ifstream in("/proc/self/cmdline", std::ios::binary);)", 0},
      {R"(int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);)", 0},
      {R"(if (std::FILE* f = std::fopen("/proc/self/status", "re")) {})", 0},
      {R"(std::ifstream t("/sys/class/tty/" + nombre + "/type");)", 0},
      {R"(void* h = dlopen(nombre, RTLD_NOW); FILE* p = popen(orden, "r");)", 0},
      {R"(// std::fopen(p, "r") in a comment
          /* ::open(p, O_RDONLY) */ int x = 0;)", 0},
      {R"x(const char* texto = "fopen(p, \"r\")";)x", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fuente);
    EXPECT_EQ(LecturasEn(c.fuente).size(), c.hallados);
  }
}

TEST(LecturasFuentes, NoSourceOpensAFileToReadOutsideTheReadDoor) {
  std::vector<std::string> fuera;
  const std::size_t leidos = escaneo::ParaCadaFuente([&](const std::string& relativo, const std::string& texto) {
    if (relativo == kPuerta || relativo == kPropios) return;
    for (const Hallazgo& h : LecturasEn(texto))
      fuera.push_back(relativo + ":" + std::to_string(escaneo::Linea(texto, h.posicion)) + ": " + h.que);
  });
  EXPECT_GT(leidos, 500u) << "the sources were not found";
  // The relay's program reads the files its commands name: it is looked at too.
  const std::vector<std::string> rele = escaneo::FuentesRele();
  for (const char* fuente : {"tests/relay/rele_main.cpp", "tests/relay/rele_equipo.cpp"}) {
    EXPECT_NE(std::find(rele.begin(), rele.end(), fuente), rele.end()) << testing::PrintToString(rele);
  }
  EXPECT_TRUE(fuera.empty()) << "read-opens outside the read door:\n" << [&] {
    std::string s;
    for (const std::string& f : fuera) s += "  " + f + "\n";
    return s;
  }();
}

}  // namespace

}  // namespace SETARA_ID_UNICO
