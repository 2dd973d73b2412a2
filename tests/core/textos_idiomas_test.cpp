// Every text the program hands to the translator has its row in the shipped
// language files: found by reading the program's sources as the compiler
// would see their literals, and checked through the translator itself, so a
// row counts only when the program's own reader takes it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/cadenas_programa.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "platform/string_table.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

const fs::path kFuentes = SETARA_DIR_FUENTES;

// The folders of the program's code; the separate tools link no translator.
const char* const kCarpetasPrograma[] = {"app",     "views", "widgets", "files", "sessions", "protocol",
                                         "profiles", "comms", "model",   "core",  "platform"};

// ---- the sources as tokens

struct Token {
  enum Tipo { kNombre, kCadena, kSigno } tipo;
  std::string texto;  // a literal's bytes once its escapes are read
  int linea;
};

bool EsInicioNombre(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool EsNombre(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

void AnadeUtf8(std::string& s, unsigned long cp) {
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// An ordinary literal from its opening quote: its bytes, escapes read.
std::string LeeLiteral(const std::string& s, std::size_t& i) {
  std::string texto;
  ++i;
  while (i < s.size() && s[i] != '"') {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      texto += s[i++];
      continue;
    }
    const char e = s[i + 1];
    i += 2;
    switch (e) {
      case 'n': texto += '\n'; break;
      case 't': texto += '\t'; break;
      case 'r': texto += '\r'; break;
      case 'a': texto += '\a'; break;
      case 'b': texto += '\b'; break;
      case 'f': texto += '\f'; break;
      case 'v': texto += '\v'; break;
      case 'x': {
        std::size_t fin = i;
        while (fin < s.size() && std::isxdigit(static_cast<unsigned char>(s[fin]))) ++fin;
        texto += static_cast<char>(std::stoul(s.substr(i, fin - i), nullptr, 16));
        i = fin;
        break;
      }
      case 'u':
      case 'U': {
        const std::size_t n = e == 'u' ? 4 : 8;
        AnadeUtf8(texto, std::stoul(s.substr(i, n), nullptr, 16));
        i += n;
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          unsigned v = static_cast<unsigned>(e - '0');
          for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k) v = v * 8 + (s[i++] - '0');
          texto += static_cast<char>(v);
        } else {
          texto += e;  // \\ \" \' \?
        }
        break;
    }
  }
  ++i;
  return texto;
}

// A raw literal from its opening quote.
std::string LeeLiteralCrudo(const std::string& s, std::size_t& i, int& linea) {
  const std::size_t parentesis = s.find('(', i);
  // A piece at a time: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal
  // prepended to a temporary string.
  std::string cierre = ")";
  cierre.append(s, i + 1, parentesis - i - 1).append("\"");
  const std::size_t fin = s.find(cierre, parentesis);
  const std::string texto = s.substr(parentesis + 1, fin - parentesis - 1);
  linea += static_cast<int>(std::count(texto.begin(), texto.end(), '\n'));
  i = fin + cierre.size();
  return texto;
}

// Names, literals (neighbours joined as the compiler joins them) and signs;
// comments and preprocessor lines left out.
std::vector<Token> Tokens(const std::string& s) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  int linea = 1;
  bool inicio_linea = true;
  auto anade_cadena = [&](std::string texto, int en) {
    if (!tokens.empty() && tokens.back().tipo == Token::kCadena) tokens.back().texto += texto;
    else tokens.push_back({Token::kCadena, std::move(texto), en});
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      ++linea;
      inicio_linea = true;
      ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '#' && inicio_linea) {
      while (i < s.size() && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') {
          ++linea;
          ++i;
        }
        ++i;
      }
      continue;
    }
    inicio_linea = false;
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const std::size_t fin = s.find("*/", i + 2);
      const std::size_t hasta = fin == std::string::npos ? s.size() : fin + 2;
      linea += static_cast<int>(std::count(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(hasta),
                                           '\n'));
      i = hasta;
      continue;
    }
    if (EsInicioNombre(c)) {
      const std::size_t inicio = i;
      while (i < s.size() && EsNombre(s[i])) ++i;
      const std::string nombre = s.substr(inicio, i - inicio);
      if (i < s.size() && s[i] == '"') {
        const int en = linea;
        if (nombre == "R" || nombre == "u8R" || nombre == "uR" || nombre == "UR" || nombre == "LR") {
          anade_cadena(LeeLiteralCrudo(s, i, linea), en);
          continue;
        }
        if (nombre == "u8" || nombre == "u" || nombre == "U" || nombre == "L") {
          anade_cadena(LeeLiteral(s, i), en);
          continue;
        }
      }
      tokens.push_back({Token::kNombre, nombre, linea});
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      while (i < s.size() && (EsNombre(s[i]) || s[i] == '.' ||
                              (s[i] == '\'' && i + 1 < s.size() && EsNombre(s[i + 1])) ||
                              ((s[i] == '+' || s[i] == '-') && std::strchr("eEpP", s[i - 1]) != nullptr))) {
        ++i;
      }
      tokens.push_back({Token::kSigno, "0", linea});
      continue;
    }
    if (c == '"') {
      const int en = linea;
      anade_cadena(LeeLiteral(s, i), en);
      continue;
    }
    if (c == '\'') {
      ++i;
      while (i < s.size() && s[i] != '\'') i += s[i] == '\\' ? 2 : 1;
      ++i;
      tokens.push_back({Token::kSigno, "'c'", linea});
      continue;
    }
    if ((c == '-' && i + 1 < s.size() && s[i + 1] == '>') || (c == ':' && i + 1 < s.size() && s[i + 1] == ':')) {
      tokens.push_back({Token::kSigno, s.substr(i, 2), linea});
      i += 2;
      continue;
    }
    tokens.push_back({Token::kSigno, std::string(1, c), linea});
    ++i;
  }
  return tokens;
}

// ---- the texts that reach the translator

enum class Diccionario { kEntorno, kDatos };

struct Texto {
  std::string texto;
  Diccionario diccionario;
  std::string donde;  // "file:line" of its first use
};

// A call whose text is not a literal written there.
struct PasoVariable {
  std::string fichero;
  std::string argumento;
  bool operator<(const PasoVariable& o) const {
    return std::tie(fichero, argumento) < std::tie(o.fichero, o.argumento);
  }
};

struct Hallazgos {
  std::vector<Texto> textos;
  std::set<PasoVariable> pasos_variables;
  std::vector<std::string> marcas_mal_usadas;
};

// The translator's entry points by name, and the dictionary each looks in;
// TraduceCadena names its own.
const std::map<std::string, std::optional<Diccionario>> kPuertas = {
    {"Traduce", Diccionario::kEntorno},
    {"TraduceFormato", Diccionario::kEntorno},
    {"TraduceDato", Diccionario::kDatos},
    {"TraduceCadena", std::nullopt},
    {"Tr", Diccionario::kEntorno},  // the users dialogs' wrapper
};

const std::map<std::string, Diccionario> kMarcas = {
    {"TEXTO_ENTORNO", Diccionario::kEntorno},
    {"TEXTO_DATOS", Diccionario::kDatos},
};

// The arguments of the call whose '(' is at tokens[abre], split at the
// commas of its own level.
std::vector<std::vector<Token>> Argumentos(const std::vector<Token>& t, std::size_t abre) {
  std::vector<std::vector<Token>> args(1);
  int nivel = 0;
  for (std::size_t i = abre + 1; i < t.size(); ++i) {
    const std::string& x = t[i].texto;
    if (t[i].tipo == Token::kSigno) {
      if (x == "(" || x == "[" || x == "{") ++nivel;
      if (x == ")" || x == "]" || x == "}") {
        if (nivel == 0) break;
        --nivel;
      }
      if (x == "," && nivel == 0) {
        args.emplace_back();
        continue;
      }
    }
    args.back().push_back(t[i]);
  }
  return args;
}

std::string Escrito(const std::vector<Token>& arg) {
  std::string s;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (i > 0 && arg[i].tipo == Token::kNombre && arg[i - 1].tipo == Token::kNombre) s += ' ';
    s += arg[i].tipo == Token::kCadena ? "\"" + arg[i].texto + "\"" : arg[i].texto;
  }
  return s;
}

// A declaration or definition of the function rather than a call: a type
// stands before the name.
bool EsDeclaracion(const std::vector<Token>& t, std::size_t i) {
  if (i == 0) return false;
  const Token& antes = t[i - 1];
  if (antes.tipo == Token::kNombre) {
    return antes.texto != "return" && antes.texto != "else" && antes.texto != "throw";
  }
  return (antes.texto == "*" || antes.texto == "&") && i >= 2 && t[i - 2].tipo == Token::kNombre;
}

void BuscaEnFichero(const fs::path& path, Hallazgos& h) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  const std::vector<Token> t = Tokens(ss.str());
  const std::string relativo = fs::relative(path, kFuentes).generic_string();
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i].tipo != Token::kNombre || t[i + 1].texto != "(") continue;
    if (i > 0 && (t[i - 1].texto == "." || t[i - 1].texto == "->")) continue;
    const std::string donde = relativo + ":" + std::to_string(t[i].linea);
    if (const auto marca = kMarcas.find(t[i].texto); marca != kMarcas.end()) {
      const auto args = Argumentos(t, i + 1);
      if (args.size() != 1 || args[0].size() != 1 || args[0][0].tipo != Token::kCadena) {
        h.marcas_mal_usadas.push_back(donde);
        continue;
      }
      h.textos.push_back({args[0][0].texto, marca->second, donde});
      continue;
    }
    const auto puerta = kPuertas.find(t[i].texto);
    if (puerta == kPuertas.end() || EsDeclaracion(t, i)) continue;
    const auto args = Argumentos(t, i + 1);
    std::optional<Diccionario> diccionario = puerta->second;
    if (!diccionario && args.size() >= 2) {
      for (const Token& x : args[1]) {
        if (x.texto == "TRD_ENTORNO") diccionario = Diccionario::kEntorno;
        if (x.texto == "TRD_DATOS") diccionario = Diccionario::kDatos;
      }
    }
    bool con_literal = false;
    for (const Token& x : args[0]) {
      if (x.tipo != Token::kCadena || !diccionario) continue;
      h.textos.push_back({x.texto, *diccionario, donde});
      con_literal = true;
    }
    if (!con_literal) h.pasos_variables.insert({relativo, Escrito(args[0])});
  }
}

Hallazgos BuscaTextos() {
  Hallazgos h;
  for (const char* carpeta : kCarpetasPrograma) {
    const fs::path raiz = kFuentes / carpeta;
    if (!fs::is_directory(raiz)) continue;
    std::vector<fs::path> ficheros;
    for (const auto& e : fs::recursive_directory_iterator(raiz)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) ficheros.push_back(e.path());
    }
    std::sort(ficheros.begin(), ficheros.end());
    for (const fs::path& p : ficheros) BuscaEnFichero(p, h);
  }
  // The string table's texts are translated when they are loaded.
  RegistraCadenasPrograma();
  for (int id = 0; id <= 0xFFFF; ++id) {
    if (const char* texto = platform::FindStringResource(id)) {
      h.textos.push_back({texto, Diccionario::kEntorno, "core/cadenas_programa.cpp id " + std::to_string(id)});
    }
  }
  return h;
}

// Calls that hand the translator a text held in a variable. Either the text
// comes from outside (a device profile, a language file, the string table)
// or the variable holds the program's own literals, marked where written.
const std::set<PasoVariable> kPasosVariables = {
    // The pending selection a records read names, marked where written.
    {"sessions/peticiones_equipo.cpp", "seleccion"},
    // The XML engine's failure texts, marked in their table.
    {"files/fachada_xml.cpp", "t.principal"},
    {"files/fachada_xml.cpp", "detalle"},
    // Why a fileSet export left a value out, marked where each is written.
    {"files/fileset_xml.cpp", "motivo"},
    // A text XML cannot carry, marked where it is written: the value or the
    // file it kept from being saved.
    {"files/ajustes_xml.cpp", "kFueraXML"},
    {"files/fileset_xml.cpp", "kFueraXML"},
    {"files/guardado_xml.cpp", "kFueraXML"},
    // A crash's line in a batch run, marked where it is written: its texts
    // stand untranslated until the translator is there.
    {"core/ExceptionAttacher.cpp", "kFalloConInforme"},
    {"core/ExceptionAttacher.cpp", "kFalloSinInforme"},
    // So is the line of a batch run a signal stopped, by its device's state.
    {"core/ExceptionAttacher.cpp", "kParada[i]"},
    {"core/ExceptionAttacher.cpp", "kParadaGuardado"},
    // The TLS handshake's steps in the status line, marked where they are set.
    {"comms/SocketSeguro.cpp", "paso"},
    // The translator's own entry points and readers.
    {"core/traductor.cpp", "clave"},
    {"core/traductor.cpp", "formato_repetido"},
    {"core/traductor.cpp", "texto.c_str()"},
    {"core/avisos.cpp", "texto"},
    {"core/avisos.cpp", "fuente"},
    {"core/avisos.cpp", "mensaje"},
    // The record lists, the forms and the dialogs of the settings and record
    // views: their literals are marked where they are written.
    {"app/dlg_copia_tablas.cpp", "clave"},
    {"files/listados_sucesos.cpp", "mensaje"},
    {"files/texto_faltas.cpp", "cabeceras[c]"},
    {"files/texto_faltas.cpp", "texto"},
    {"files/pagina_impresion.cpp", "formato"},
    {"files/pagina_impresion.cpp", "t.texto"},
    {"model/edicion_entradas.cpp", "clave"},
    {"model/registros_faltas.cpp", "t.c_str()"},
    {"views/records/diagrama_fasores.cpp", "titulo"},
    {"views/records/dialogos_registros.cpp", "o.texto"},
    {"views/records/dialogos_registros.cpp", "texto"},
    {"views/records/dlg_pet_osc_xum.cpp", "texto"},
    {"views/records/informe_falta.cpp", "texto"},
    {"views/records/lista_datos_tabulados.cpp", "p_DT->texto_DT"},
    {"views/records/lista_faltas.cpp", "texto"},
    {"views/records/lista_faltas.cpp", "titulos[c]"},
    {"views/records/lista_historicos.cpp", "clave"},
    {"views/records/lista_registros.cpp", "mensaje"},
    {"views/records/lista_registros.cpp", "tipo"},
    {"views/records/lista_seniales.cpp", "t"},
    {"views/records/lista_estados.cpp", "TextoNoRecoge(tipo)"},
    {"views/records/lista_estados.cpp", "texto"},
    {"views/records/lista_oscilos.cpp", "t"},
    {"views/records/lista_oscilos.cpp", "texto"},
    {"views/records/lista_sucesos.cpp", "texto"},
    {"views/settings/vista_bloques.cpp", "clave"},
    {"views/settings/vista_bloques.cpp", "l.palabra"},
    // Texts of device profiles.
    {"model/nodos.cpp", "texto.c_str()"},
    {"views/records/lista_sinoptico.cpp", "nombre.c_str()"},
    {"model/resumenes.cpp", "actual.c_str()"},
    {"model/texto_info_ajuste.cpp", "opcion.c_str()"},
    {"files/pagina_impresion.cpp", "opciones[v].c_str()"},
    {"model/textos_registros.cpp", "nombre.c_str()"},
    {"model/unidades.cpp", "clave.c_str()"},
    {"profiles/arboles_perfil.cpp", "p_agr->texto_leido"},
    {"profiles/campos_perfil.cpp", "texto.c_str()"},
    {"profiles/fichero_cfg.cpp", "a->texto"},
    {"profiles/recursos_perfil.cpp", "t.c_str()"},
    // The XUM models' digital channel keys (core/info_ms.cpp), checked by the
    // converter's own tests.
    {"comms/conversor_xum.cpp", "dg.nombre"},
    // Captions of windows, menus and option lists, and the users dialogs' Tr.
    {"widgets/controles.cpp", "o.texto"},
    {"widgets/traduce.cpp", "texto.toUtf8().constData()"},
    {"app/usuarios_dlg.cpp", "texto"},
    {"app/lote.cpp", "salida.formato"},
    {"app/lote.cpp", "t.que"},
    {"app/eleccion_cfg_dlg.cpp", "texto"},
    {"app/sbs_dlg.cpp", "texto"},
    {"app/sbs_dlg.cpp", "o.texto"},
    {"app/sbs_dlg.cpp", "etiqueta"},
    {"app/sbs_dlg.cpp", "r.mensaje.c_str()"},
    {"widgets/eleccion_tablas_dlg.cpp", "clave"},
    {"app/ajustes_invalidos_dlg.cpp", "clave"},
    {"app/registros_sin_salvar_dlg.cpp", "clave"},
    {"app/ajustes_ficheros_dlg.cpp", "texto"},
    {"app/ajustes_ficheros_dlg.cpp", "b.texto"},
    {"app/ajustes_ficheros_dlg.cpp", "c.texto"},
    {"app/ajustes_ficheros_dlg.cpp", "t.boton"},
    {"app/ajustes_ficheros_dlg.cpp", "t.titulo"},
    {"app/ajustes_ficheros_dlg.cpp", "titulo_grupo"},
    {"app/comando_oscilo_dlg.cpp", "etiqueta"},
    {"app/validar_dlg.cpp", "texto"},
    {"app/validar_dlg.cpp", "titulo"},
    // Tabulated-data names from the device's profile.
    {"widgets/nodos_arbol.cpp", "p_LD->p_datos_tabulados[i].texto_DT"},
    {"app/plan_vista_derecha.cpp", "p_LD->p_datos_tabulados[i].texto_DT"},
    {"files/datos_tabulados_xml.cpp", "unidad.c_str()"},
    // The command texts of the right-hand view, marked.
    {"app/plan_vista_derecha.cpp", "clave"},
    {"app/plan_vista_derecha.cpp", "primera"},
    // The program's literals, marked.
    {"comms/clave_equipo.cpp", "formato_largo"},
    {"comms/instalacion_sbs.cpp", "clave"},
    {"comms/instalacion_sbs.cpp", "item"},
    {"comms/conversor_xum.cpp", "clave"},
    {"comms/conversor_xum.cpp", "con.c_str()"},
    {"comms/libCP30_registros.cpp", "primera"},
    {"comms/servicios_enlace.cpp", "TextoCIN(cin)"},
    {"app/eleccion_cfg_dlg.cpp", "etiquetas[i]"},
    {"core/avisos.cpp", "kFuente"},
    {"core/servicios_sesion.cpp", "m.texto"},
    {"files/comandos_registros.cpp", "texto"},
    {"files/comandos_registros.cpp", "C::guardando"},
    {"files/comandos_registros.cpp", "C::importando"},
    {"core/gestor_idiomas.cpp", "kPaciencia[contador_]"},
    {"core/usuarios.cpp", "n.nombre.c_str()"},
    {"core/usuarios.cpp", "Estado().niveles[static_cast<std::size_t>(posicion)].texto_requerido"},
    {"profiles/cabecera_perfil.cpp", "texto"},
    {"profiles/carpetas_perfiles.cpp", "mensaje"},
    {"profiles/fichero_cfg.cpp", "no_grupo"},
    {"profiles/fichero_cfg.cpp", "sin_padre"},
    {"profiles/gestor_procome.cpp", "clave"},
    {"profiles/gestor_procome.cpp", "formato"},
    {"profiles/handles_perfil.cpp", "estado"},
    {"profiles/recursos_perfil.cpp", "kGruposDefecto[i].clave"},
    {"protocol/ordenes_p30.cpp", "texto"},
    {"sessions/lista_sesiones.cpp", "c.texto"},
    {"sessions/lista_sesiones.cpp", "texto"},
    {"sessions/ajustes_relacionados.cpp", "clave"},
    // The settings listings' own words, and their failure messages.
    {"files/listados_ajustes.cpp", "clave"},
    {"files/listados_ajustes.cpp", "nombre"},
    {"files/listados_ajustes.cpp", "tiempo"},
    // The question of the operation that would lose unsaved records.
    {"sessions/registros_sin_salvar.cpp", "mensaje.c_str()"},
};

std::string Lineas(const std::vector<std::string>& lineas) {
  std::string s;
  for (const std::string& l : lineas) s += l + "\n";
  return s;
}

// A text as a row of the language files writes it.
std::string ComoFila(const std::string& texto) {
  std::string s;
  for (char c : texto) {
    if (c == '\n') s += "\\n";
    else if (c == '\t') s += "\\t";
    else if (c == ',') s += '@';
    else s += c;
  }
  return s;
}

// A message key names a text rather than being one: it needs its row in
// every language, Spanish too.
bool EsClaveMensaje(const std::string& texto) {
  return texto.rfind("tkMsg", 0) == 0 || texto.rfind("MsgP_", 0) == 0;
}

class TextosIdiomas : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    configuracion_.emplace();
    TarsyCfg& cfg = configuracion_->cfg();
    ASSERT_GT(cfg.InstalaDatosPrograma((fs::path(SETARA_DIR_DATOS) / "programdata").c_str()), 0);
    ASSERT_TRUE(cfg.PreparaDirectorios());
  }
  void TearDown() override {
    configuracion_.reset();
    PruebaConEntorno::TearDown();
  }

  // The shipped files, as a first run installs them, in language id.
  void CargaIdioma(int id) {
    ReiniciaTraductor();
    TarsyCfg& cfg = configuracion_->cfg();
    cfg.SetIdioma(id);
    ASSERT_TRUE(InicTraductor(cfg.GetPathIdiomas(), true));
    ASSERT_EQ(IdiomaActual(), id);
    ASSERT_EQ(TextosCajas(), std::vector<std::string>{});
  }

  // The texts the current language lacks, or translates with other
  // conversions or as blanks; one line each.
  static std::vector<std::string> Faltan(const std::vector<Texto>& textos, bool solo_claves) {
    std::vector<std::string> faltan;
    std::set<std::pair<std::string, Diccionario>> vistos;
    for (const Texto& t : textos) {
      if (solo_claves && !EsClaveMensaje(t.texto)) continue;
      if (!vistos.insert({t.texto, t.diccionario}).second) continue;
      const std::string clave = t.texto.substr(0, t.texto.find('|'));
      const int tipo = t.diccionario == Diccionario::kEntorno ? TRD_ENTORNO : TRD_DATOS;
      const char* fichero = tipo == TRD_ENTORNO ? "environment" : "data";
      const char* traduccion = ObtenTraductor().BuscaEncontrado(clave.c_str(), tipo);
      if (traduccion == nullptr) {
        faltan.push_back(
            Formato("%s: no row in the %s file: \"%s\"", t.donde.c_str(), fichero, ComoFila(clave).c_str()));
      } else if (SoloBlancos(traduccion)) {
        faltan.push_back(
            Formato("%s: blank row in the %s file: \"%s\"", t.donde.c_str(), fichero, ComoFila(clave).c_str()));
      } else if (!MismosEspecificadores(traduccion, clave.c_str())) {
        faltan.push_back(Formato("%s: other conversions in \"%s\" for \"%s\"", t.donde.c_str(),
                                 ComoFila(traduccion).c_str(), ComoFila(clave).c_str()));
      }
    }
    return faltan;
  }

 private:
  std::optional<prueba::ConfiguracionPrueba> configuracion_;
};

TEST_F(TextosIdiomas, TheSourcesAreReadAsTheCompilerReadsTheirLiterals) {
  const std::vector<Token> t = Tokens(
      "#define X(a) Traduce(a)\n"
      "// Traduce(\"comentario\")\n"
      "/* Traduce(\"bloque\") */ a = Traduce(\"uno \" \"dos\\n\\t\\x41\\101\\\"\") + 'x' + 1'000;\n"
      "b = R\"(crudo \"sin\" escapes\\n)\";\n");
  std::vector<std::string> cadenas;
  for (const Token& x : t) {
    if (x.tipo == Token::kCadena) cadenas.push_back(x.texto + "@" + std::to_string(x.linea));
  }
  EXPECT_EQ(cadenas, (std::vector<std::string>{"uno dos\n\tAA\"@3", "crudo \"sin\" escapes\\n@4"}));
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const Token& x) { return x.texto == "Traduce"; }), 1);
}

TEST_F(TextosIdiomas, EveryTextHandedToTheTranslatorIsFound) {
  const Hallazgos h = BuscaTextos();
  // The scan sees texts of every kind of use: a literal argument, a marked
  // table entry, a marked caption, a data key and the string table.
  std::set<std::string> textos;
  for (const Texto& t : h.textos) textos.insert(t.texto);
  for (const char* conocido :
       {"Identificador repetido:%s\n\t%s\n\t%s", "Por favor sea paciente.", "Idioma actual y disponibles",
        "MsgP_SigGrp_Button", "Formato no válido (00:01 a 24:00)", "Error en la petición de oscilos"}) {
    EXPECT_EQ(textos.count(conocido), 1u) << conocido;
  }
  EXPECT_TRUE(h.marcas_mal_usadas.empty()) << "Marks without one literal:\n" << Lineas(h.marcas_mal_usadas);
  // A text held in a variable escapes the scan unless its literals are
  // marked where they are written; a new such call is looked at and listed.
  std::vector<std::string> nuevos;
  for (const PasoVariable& p : h.pasos_variables) {
    if (kPasosVariables.count(p) == 0) nuevos.push_back(p.fichero + ": " + p.argumento);
  }
  EXPECT_TRUE(nuevos.empty()) << "Texts in variables not listed:\n" << Lineas(nuevos);

  CargaIdioma(9);
  const std::vector<std::string> ingles = Faltan(h.textos, false);
  EXPECT_TRUE(ingles.empty()) << "English:\n" << Lineas(ingles);
  CargaIdioma(10);
  const std::vector<std::string> espanol = Faltan(h.textos, true);
  EXPECT_TRUE(espanol.empty()) << "Spanish:\n" << Lineas(espanol);
}

// The words the program keeps for what a run may have to say before its
// language file is read are those of the shipped file, in each language.
TEST_F(TextosIdiomas, TheWordsSaidBeforeTheLanguageFileAreThoseOfTheFile) {
  const char* const fuentes[] = {
      "tkMsgFILE%sLINE%d", "tkMsgLINE%dFIELD%d", "El programa falló: su informe es %s",
      "El programa falló y no pudo dejar su informe",
      "No se puede abrir la pantalla %s: el programa necesita una pantalla X (arránquelo en una sesión de "
      "escritorio, por ssh -X o con xvfb-run -a)",
      "No hay pantalla que abrir (DISPLAY no tiene valor): el programa necesita una pantalla X (arránquelo en una "
      "sesión de escritorio, por ssh -X o con xvfb-run -a)",
      "Ejecución detenida por %s antes de terminar",
      "Ejecución detenida por %s antes de terminar: no se envió nada al equipo",
      "Ejecución detenida por %s antes de terminar: al equipo solo se le hicieron preguntas; no se le envió ningún "
      "cambio",
      "Ejecución detenida por %s antes de terminar: se estaba enviando un cambio al equipo, que puede tener parte de "
      "él",
      "%s queda como está: %s es de %s, no del usuario con el que se ejecuta el programa",
      "%s no es un fichero regular (es una carpeta): no se lee",
      "%s no es un fichero regular (es una FIFO, un dispositivo o un socket): no se lee",
      "%s fue sustituido mientras se abría: no se lee",
      "La carpeta %s no tiene sitio: %s",
      "Aceptar",
      "Cancelar"};
  for (const int id : {9, 10}) {
    SCOPED_TRACE(id);
    ASSERT_NO_FATAL_FAILURE(CargaIdioma(id));
    for (const char* fuente : fuentes) {
      const char* previo = TextoAntesDelIdioma(id, fuente);
      EXPECT_EQ(std::string(previo != nullptr ? previo : fuente), std::string(Traduce(fuente))) << fuente;
    }
    // Before the file is read, the same words.
    ReiniciaTraductor();
    FijaIdiomaPrevio(id);
    for (const char* fuente : fuentes) {
      const char* previo = TextoAntesDelIdioma(id, fuente);
      EXPECT_STREQ(Traduce(fuente), previo != nullptr ? previo : fuente);
    }
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
