// A seeded random walk through the main window against the test relay: the
// user's reads and sends (the settings read, a send of an edited value, the
// events, faults and historicals read with "Todos - pendientes", "Primero -
// pendiente" or "Último - pendiente"), each under one or two faults drawn at
// random (answers lost for a while, a silence, a late or spoiled answer, a
// device restarting with and without its identification, busy at the link
// or as a device, a refusal, the far end closing the line, another device
// at the address), placed now, at the step's question or before a message
// of its answer. After every step:
// - the request ended, succeeding or saying why in a box;
// - no record is shown that the device did not hand out, and a read that
//   succeeded shows every record handed out so far unless a box said that
//   records may be lost; at the end every record is shown, by "Todos" when
//   the warning was given;
// - a send the window said failed left nothing of it in the device, and one
//   it said succeeded left it there; a settings read that succeeded shows
//   the device's value;
// - another device at the address is sent nothing but the link's resets and
//   polls, and a line the far end closed carries no question before the
//   link's reset;
// - with the faults taken away, the next read works.
//
// A seed names a whole walk: a failing one is printed and stays among the
// fixed ones below. SETARA_SEMILLAS_AZAR=<n> runs n further seeds, from
// SETARA_PRIMERA_SEMILLA (1000 by default); SETARA_AZAR_DETALLE=1 prints
// each step.

#include <QComboBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/diferencias_ajuste.h"
#include "model/nodos.h"
#include "model/recorre_ajustes.h"
#include "model/valores_ajuste.h"
#include "tests/app/caminos/marco_rele_prueba.h"
#include "tests/app/conduce_marco.h"
#include "tests/app/modal_prueba.h"
#include "tests/support/id_unico.h"
#include "tests/support/semillas_azar.h"
#include "views/records/dialogos_registros.h"
#include "widgets/controles.h"

namespace SETARA_ID_UNICO {

namespace {

// The walks CI runs; a seed that once failed joins them. 2, 4: after
// another device at the address the session asked nothing more, the link
// refusing before the line the far end closed was opened again. 19: the
// device busy at the read after a send it took, at that read's active-table
// question: the send's one box is that of the read, which says the send
// went through. 1055: an event handed out to a failed "Último - pendiente"
// read was kept for that selection alone, and the reads of other
// selections after it never showed it.
const uint32_t kSemillasFijas[] = {1, 2, 4, 19, 1055};
constexpr int kPasos = 6;

constexpr int kTodos = 0;
constexpr int kTodosPendientes = 8;
constexpr int kPrimeroPendiente = 9;
constexpr int kUltimoPendiente = 10;

const char kAviso[] =
    "El equipo puede haber entregado registros pendientes que no han llegado: la petición «Todos» los muestra";

// The device's identification (that of its description file) and another
// model's, which the relay gives at the address while another device is
// there.
const char kIdentidadPropia[] = "05 81 04 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03";
const char kIdentidadOtra[] = "05 81 04 01 ff 00 02 4c 50 44 46 37 33 30 30 0f 01 02 03";

struct Clase {
  const char* nombre;
  int32_t nodo;
  int tipo;
  int inf;
  int tam;
};

const Clase kClases[] = {
    {"sucesos", ITEM_SUCESOS, 72, 20, 13},
    {"faltas", ITEM_FALTAS, 75, 22, 80},
    {"historicos", ITEM_HISTORICOS, 78, 21, 31},
};

enum class Orden { LeeAjustes, EnviaAjuste, Registros };

std::string Hex2(int v) {
  char t[4];
  std::snprintf(t, sizeof t, "%02x", v & 0xFF);
  return t;
}

// The sample device with records of its own beside the sample's, every one
// at a time of its own (day 20 of the sample's month, the milliseconds
// apart), so that the lists give each a row: `n` of each kind. The sample's
// events are left out: one of them is two rows of the list.
std::filesystem::path ConRegistros(const std::filesystem::path& carpeta, int n) {
  const std::string datos = SETARA_DIR_DATOS;
  auto lee = [](const std::string& path) {
    std::ifstream f(path);
    std::stringstream t;
    t << f.rdbuf();
    return t.str();
  };
  std::string vivos;
  {
    std::istringstream lineas(lee(datos + "/rele/registros_vivo_LPDF7200.txt"));
    for (std::string l; std::getline(lineas, l);) {
      if (l.rfind("registro 72 20 ", 0) != 0) vivos += l + "\n";
    }
  }
  std::string texto;
  {
    std::istringstream lineas(lee(datos + "/rele/sesion_LPDF7200.txt"));
    for (std::string l; std::getline(lineas, l);) {
      if (l.find("registros_vivo_LPDF7200.txt") != std::string::npos) {
        texto += vivos;
        continue;
      }
      // Paths from the sample's folder.
      for (std::size_t i = l.find(" ../"); i != std::string::npos; i = l.find(" ../", i + 1)) {
        l.replace(i + 1, 2, datos + "/rele/..");
      }
      texto += l + "\n";
    }
  }
  auto hora = [](int ms, int minuto) {
    return Hex2(ms) + " " + Hex2(ms >> 8) + " " + Hex2(minuto) + " 09 14 03 18";
  };
  for (int i = 0; i < n; ++i) {
    const int ms = 1000 * i + 7;
    texto += "registro 72 20 " + hora(ms, 0x14) + " 02 00 01 00 00 00\n";
    texto += "registro 78 21 " + hora(ms, 0x15) +
             " 00 40 cd 43 00 00 44 41 00 00 67 43 00 80 46 43 00 00 5c 42 00 00 c0 3f\n";
    texto += "registro 75 22 " + hora(ms, 0x16) + " " + hora(ms + 20, 0x16) + " " + hora(ms + 80, 0x16) +
             " 05 00 01 00 02 00 03 00 2c 01 2d 01 1d 02 00 01 00 00 00 a0 3f 00 00 48 41 29 00 00 00 00 3f 00 00 0c"
             " 41 03 00 64 00 00 00 80 3f 65 00 01 00 00 00 08 00 00 00 47 42 00 00 00 00\n";
  }
  const std::filesystem::path path = carpeta / "registros_azar.txt";
  prueba::EscribeFichero(path, texto);
  return path;
}

class VentanaAzar : public prueba::MarcoConRele, public testing::WithParamInterface<uint32_t> {
 protected:
  LOGICAL_DEVICE* Equipo() const { return CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses->p_lds->front(); }
  DatosCom& Linea() const { return Equipo()->p_ses->p_ses_int->datos_com; }
  NODO_AJUSTE* Z2() const { return BuscaAjustePorAcronimo("Z2_T_FASES", Equipo()->p_grp_ajs); }

  void Ord(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }

  // The records of a kind the device has not handed out yet.
  int Pendientes(const Clase& k) {
    const std::string r = rele_->Pregunta("estado 1 pendientes " + std::to_string(k.tipo) + " " + std::to_string(k.inf));
    EXPECT_EQ(r.rfind("ESTADO ", 0), 0u) << r;
    return r.size() <= 9 ? 0 : static_cast<int>((r.size() - 7 + 1) / 3) / k.tam;
  }
  // The rows of a kind's list, the device's records the window holds.
  int Mostrados(const Clase& k) const {
    LOGICAL_DEVICE* e = Equipo();
    switch (k.tipo) {
      case 72: return e->p_sucesos != nullptr ? static_cast<int>(e->p_sucesos->size()) : -1;
      case 75: return e->p_faltas != nullptr ? static_cast<int>(e->p_faltas->size()) : -1;
      default: return e->p_historicos != nullptr ? static_cast<int>(e->p_historicos->size()) : -1;
    }
  }
  // Whether the device's image of Z2_T_FASES in table 1 holds the value.
  bool ReleTiene(float valor) {
    uint8_t b[4];
    std::memcpy(b, &valor, sizeof b);
    const std::string r = rele_->Pregunta("estado 1 imagen 2 1 1 0");
    char t[16];
    std::snprintf(t, sizeof t, "%02x %02x %02x %02x", b[0], b[1], b[2], b[3]);
    return r.find(t) != std::string::npos;
  }

  // What a step did: its boxes (the warning noted) and the relay's log.
  struct Hecho {
    std::vector<std::string> cajas;
    std::vector<std::string> tramas;  // prueba::QueEs of each message the relay received
    bool aviso = false;
    // Boxes besides the warning and "there are none".
    bool Fallo() const {
      for (const std::string& c : cajas) {
        if (c != kAviso && c.rfind("No hay ", 0) != 0) return true;
      }
      return false;
    }
    std::string Texto() const {
      std::string t = "boxes:";
      for (const std::string& c : cajas) t += "\n  " + c;
      t += "\nframes:";
      for (const std::string& q : tramas) t += " " + q;
      return t;
    }
  };
  void Empieza() {
    rele_->Registro();
    host().Clear();
  }
  Hecho Termina() {
    Hecho h;
    h.cajas = TextosCajas();
    for (const std::string& m : rele_->Registro()) h.tramas.push_back(prueba::QueEs(m));
    for (const std::string& c : h.cajas) {
      EXPECT_FALSE(c.empty()) << "an empty box";
      if (c.find(kAviso) != std::string::npos) h.aviso = true;
    }
    if (h.aviso) aviso_ = true;
    return h;
  }

  Hecho LeeAjustes() {
    EXPECT_TRUE(prueba::PulsaNodo(Arbol(), ITEM_GRP_AJUSTES));
    Empieza();
    EXPECT_TRUE(prueba::PulsaBoton(Vista(), ID_CMD_PEDIR));
    return Termina();
  }
  // Z2_T_FASES of table 1 edited to `valor` and "Enviar" pressed.
  Hecho Envia(float valor) {
    EXPECT_TRUE(prueba::PulsaNodo(Arbol(), ITEM_GRP_AJUSTES));
    NODO_AJUSTE* z2 = Z2();
    EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(z2, 0, LOCAL)), valor);
    ActualizaDiferenciaAjuste(z2, 0);
    Empieza();
    EXPECT_TRUE(prueba::PulsaBoton(Vista(), ID_CMD_ENVIAR));
    return Termina();
  }
  // "Pedir" on the kind's node, the request dialog accepted with that
  // choice when the profile offers it, else with "Todos - pendientes".
  Hecho PideRegistros(const Clase& k, int eleccion) {
    EXPECT_TRUE(prueba::PulsaNodo(Arbol(), k.nodo)) << k.nombre;
    bool elegida = false;
    prueba::AlAbrirModal([&](QWidget* w) {
      auto* d = dynamic_cast<CPedirRegsDialog*>(w);
      if (d == nullptr) {
        w->close();
        return;
      }
      int i = d->Combo()->findData(eleccion);
      if (i < 0) i = d->Combo()->findData(kTodosPendientes);
      if (i < 0) {
        d->reject();
        return;
      }
      d->Combo()->setCurrentIndex(i);
      elegida = true;
      d->accept();
    });
    Empieza();
    EXPECT_TRUE(prueba::PulsaBoton(Vista(), ID_CMD_PEDIR));
    EXPECT_TRUE(elegida) << k.nombre;
    return Termina();
  }

  // Every fault the relay still holds taken away, those placed at a
  // question or a message the step never reached too.
  void QuitaFallos() {
    for (const char* f : {"sintras", "silencio 0", "sinrespuesta 0", "checksum 0", "ocupado 0", "retardo 0 0",
                          "ocupadoequipo 1 0", "rechaza 1 67 1 0", "rechaza 1 72 21 0", "rechaza 1 75 21 0",
                          "rechaza 1 78 21 0"}) {
      Ord(f);
    }
    EXPECT_TRUE(rele_->EsperaSalida(30000));
  }

  // No record shown that the device did not hand out; after a read of the
  // kind that succeeded, every one handed out unless the warning was given.
  void CompruebaRegistros(const Clase* leida, const Hecho& h) {
    for (const Clase& k : kClases) {
      const int dados = total_[&k - kClases] - Pendientes(k);
      const int vistos = Mostrados(k) - iniciales_[&k - kClases];
      EXPECT_LE(vistos, dados) << k.nombre << ": more records shown than the device handed out";
      if (&k == leida && !h.Fallo() && !aviso_) {
        EXPECT_EQ(vistos, dados) << k.nombre << ": records handed out and not shown, with no warning\n" << h.Texto();
      }
    }
  }

  void Camina(uint32_t semilla);

  int total_[3] = {};      // the records of each kind the device holds, pending or not
  int iniciales_[3] = {};  // the rows of each kind before the walk
  bool aviso_ = false;     // a box said that records may be lost
};

// A fault, as the relay's command that makes it, placed now, at the next
// question of the step's TypeID, or before the k-th message of its answer.
std::string Fallo(std::mt19937& azar, int tipo, bool registros) {
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  std::string que;
  switch (entre(0, 11)) {
    case 0: que = "sinrespuesta " + std::to_string(entre(1, 3)); break;
    case 1: que = "sinrespuesta " + std::to_string(entre(4, 45)); break;
    case 2: que = "silencio " + std::to_string(entre(1, 3)); break;
    case 3: que = "retardo 1500 1"; break;
    case 4: que = "checksum " + std::to_string(entre(1, 3)); break;
    case 5: que = "reinicia 1 0 0"; break;
    case 6: que = "reinicia 1 0 0 identifica"; break;
    case 7: que = "reinicia 1 300 1"; break;
    case 8: que = "cierra"; break;
    case 9: que = "ocupado " + std::to_string(entre(1, 2)); break;
    case 10:
      // Refused, or busy as a device: placed now, at the next request.
      if (entre(0, 1) == 0) return "ocupadoequipo 1 " + std::to_string(entre(1, 3));
      return "rechaza 1 " + std::to_string(registros ? tipo : 67) + " 21 1";
    default: return "";
  }
  switch (entre(0, registros ? 2 : 1)) {
    case 0: return que;
    case 1: return "tras 1 " + std::to_string(tipo) + " 1 " + que;
    default: return "trasmensaje 1 " + std::to_string(tipo) + " " + std::to_string(entre(1, 3)) + " " + que;
  }
}

void VentanaAzar::Camina(uint32_t semilla) {
  std::mt19937 azar(semilla);
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  ASSERT_NO_FATAL_FAILURE(Rele(ConRegistros(dir(), 40).string()));
  ASSERT_NO_FATAL_FAILURE(Comunica());
  // Short waits for an answer keep a silence short.
  Linea().t_mensaje_red = 500;
  for (const Clase& k : kClases) {
    total_[&k - kClases] = Pendientes(k);
    iniciales_[&k - kClases] = Mostrados(k);
    ASSERT_GT(total_[&k - kClases], 0) << k.nombre;
  }
  // Read and accepted: the settings the window sends are the device's.
  Hecho h = LeeAjustes();
  ASSERT_FALSE(h.Fallo()) << h.Texto();
  Empieza();
  ASSERT_TRUE(prueba::PulsaBoton(Vista(), ID_CMD_ACEPTAR_AJUSTES));
  float valor = 0.50f;

  for (int paso = 0; paso < kPasos && !HasFailure(); ++paso) {
    const Orden o = static_cast<Orden>(entre(0, 4) < 2 ? entre(0, 1) : 2);
    const Clase& k = kClases[entre(0, 2)];
    const int eleccion = std::vector<int>{kTodosPendientes, kPrimeroPendiente, kUltimoPendiente}[entre(0, 2)];
    const int tipo = o == Orden::Registros ? k.tipo : o == Orden::LeeAjustes ? 67 : entre(0, 1) == 0 ? 65 : 120;
    std::vector<std::string> fallos;
    for (int n = entre(1, 2); n > 0; --n) {
      const std::string f = Fallo(azar, tipo, o == Orden::Registros);
      if (!f.empty()) fallos.push_back(f);
    }
    // At times the line, closed by the far end, opens again to another
    // device at the address.
    const bool otro = entre(0, 7) == 0;
    // A line closed before the step: its first question follows a reset.
    const bool reabierta = otro || std::find(fallos.begin(), fallos.end(), "cierra") != fallos.end();
    std::ostringstream paso_txt;
    paso_txt << "seed " << semilla << ", step " << paso << ": "
             << (o == Orden::LeeAjustes    ? std::string("settings read")
                 : o == Orden::EnviaAjuste ? "settings send"
                                           : std::string(k.nombre) + " read " + std::to_string(eleccion));
    for (const std::string& f : fallos) paso_txt << ", " << f;
    if (otro) paso_txt << ", another device at the address";
    SCOPED_TRACE(paso_txt.str());
    for (const std::string& f : fallos) Ord(f);
    if (otro) {
      Ord(std::string("identidad 1 ") + kIdentidadOtra);
      Ord("cierra");
    }

    switch (o) {
      case Orden::LeeAjustes: {
        h = LeeAjustes();
        // A read that succeeded shows what the device holds.
        if (!h.Fallo()) {
          NODO_AJUSTE* z2 = Z2();
          EXPECT_EQ(z2->bits_valor_rele & 1u, 1u) << h.Texto();
          EXPECT_TRUE(ReleTiene(LeeRealAjuste(static_cast<const uint8_t*>(DamePunteroValorAjuste(z2, 0, REMOTO)))))
              << "the read shows a value the device does not hold\n"
              << h.Texto();
        }
        break;
      }
      case Orden::EnviaAjuste: {
        valor += 0.01f;
        h = Envia(valor);
        // A send whose outcome is unknown is held to neither; one whose box
        // is that of the read after it says first that the device accepted
        // what was sent.
        bool desconocido = false;
        bool enviado = false;
        for (const std::string& c : h.cajas) {
          desconocido = desconocido || c.find("desconocido") != std::string::npos;
          enviado = enviado || c.rfind("Ajustes enviados: ", 0) == 0;
        }
        if (!h.Fallo() || enviado) {
          EXPECT_TRUE(ReleTiene(valor)) << "a send said done, the device without the value\n" << h.Texto();
        } else if (!desconocido) {
          EXPECT_FALSE(ReleTiene(valor)) << "a send said failed, the device with the value\n" << h.Texto();
        }
        break;
      }
      case Orden::Registros: h = PideRegistros(k, eleccion); break;
    }
    if (otro) {
      // The other device is sent nothing but the link's resets and polls,
      // and the request fails saying so.
      EXPECT_TRUE(h.Fallo()) << "a request answered by another device\n" << h.Texto();
      // Said whenever it could identify: no fault of the step's struck
      // before its question, which never goes.
      bool dicho = false;
      for (const std::string& c : h.cajas) dicho = dicho || c.find("otro equipo") != std::string::npos;
      const bool antes = std::any_of(fallos.begin(), fallos.end(), [](const std::string& f) { return f.rfind("tras", 0) != 0; });
      EXPECT_TRUE(dicho || antes) << "another device at the address not said\n" << h.Texto();
      for (const std::string& q : h.tramas) {
        EXPECT_TRUE(q == "reset" || q == "sondeo" || q == "?") << "another device was sent " << q << "\n" << h.Texto();
      }
      Ord(std::string("identidad 1 ") + kIdentidadPropia);
      Ord("cierra");
    } else if (reabierta) {
      for (const std::string& q : h.tramas) {
        if (q == "reset") break;
        EXPECT_TRUE(q == "sondeo" || q == "?") << "a question before the reset on a line opened again\n" << h.Texto();
      }
    }
    if (std::getenv("SETARA_AZAR_DETALLE")) {
      std::fprintf(stderr, "%s: %s, warned %d; %s\n", paso_txt.str().c_str(), h.Fallo() ? "failed" : "done",
                   aviso_, h.Texto().c_str());
    }
    QuitaFallos();
    CompruebaRegistros(o == Orden::Registros ? &k : nullptr, h);

    // The next request works: with the faults gone, a settings read (the
    // link may first need one failed request to find the device again).
    bool bien = false;
    for (int intento = 0; intento < 2 && !bien; ++intento) {
      h = LeeAjustes();
      bien = !h.Fallo();
      if (std::getenv("SETARA_AZAR_DETALLE")) {
        std::fprintf(stderr, "  the next read: %s\n", bien ? "done" : h.Texto().c_str());
      }
    }
    EXPECT_TRUE(bien) << "the read after the faults failed\n" << h.Texto();
  }

  // What is left is read until the device holds nothing pending, once at
  // least (what the device handed out to a failed read is the program's to
  // show); each record comes, or the warning was given and "Todos" shows it.
  for (const Clase& k : kClases) {
    SCOPED_TRACE(std::string("seed ") + std::to_string(semilla) + ", the rest of the " + k.nombre);
    for (int i = 0; i < 3 && (i == 0 || Pendientes(k) > 0); ++i) h = PideRegistros(k, kTodosPendientes);
    EXPECT_EQ(Pendientes(k), 0) << h.Texto();
    if (aviso_) h = PideRegistros(k, kTodos);
    EXPECT_EQ(Mostrados(k) - iniciales_[&k - kClases], total_[&k - kClases])
        << k.nombre << (aviso_ ? ": not all shown by «Todos»" : ": records lost with no warning") << "\n"
        << h.Texto();
  }
}

TEST_P(VentanaAzar, RandomReadsAndSendsUnderRandomFaultsEndSayWhyAndLoseNothingUnsaid) {
  Camina(GetParam());
  if (HasFailure()) ADD_FAILURE() << "failing seed of the window's walk: " << GetParam();
}

using prueba::NombreSemilla;
using prueba::SemillasPedidas;

INSTANTIATE_TEST_SUITE_P(Fijas, VentanaAzar, testing::ValuesIn(kSemillasFijas), NombreSemilla);
INSTANTIATE_TEST_SUITE_P(Pedidas, VentanaAzar, testing::ValuesIn(SemillasPedidas()), NombreSemilla);

}  // namespace

}  // namespace SETARA_ID_UNICO
