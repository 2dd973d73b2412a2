// Settings reads through the main frame ("Ajustes", "Pedir") against the
// test relay, after the episodes that used to leave a read silent: a device
// that stopped answering, the same address answering again with other
// values, silent again, a restart in the middle of a read. Every read asks
// the device or says why it did not, in one box; what it shows as the
// device's is what this read got, each table it did not get shown without
// a value and named in the box with the reason. A device that goes silent
// in the middle of a read ends it at the first table the line lost, as the
// send's read does.

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/barra_estado.h"
#include "model/nodos.h"
#include "model/recorre_ajustes.h"
#include "model/valores_ajuste.h"
#include "tests/app/caminos/marco_rele_prueba.h"
#include "tests/app/conduce_marco.h"
#include "tests/support/id_unico.h"
#include "widgets/controles.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

// The four tables of Z2_T_FASES on the relay: set 2, group 1, unit 0,
// place 14; the relay's table k is the device's table k - 1.
constexpr int kTablas = 4;

// The sample device's session file with every table of Z2_T_FASES holding
// `valor`.
fs::path ConZ2(const fs::path& carpeta, float valor) {
  uint8_t b[4];
  std::memcpy(b, &valor, sizeof b);
  std::string texto = "incluye " + std::string(SETARA_DIR_DATOS) + "/rele/sesion_LPDF7200.txt\n";
  char linea[64];
  for (int k = 1; k <= kTablas; ++k) {
    std::snprintf(linea, sizeof linea, "ajuste 2 %d 1 0 14 %02x %02x %02x %02x\n", k, b[0], b[1], b[2], b[3]);
    texto += linea;
  }
  const fs::path path = carpeta / ("z2_" + std::to_string(static_cast<int>(valor * 1000)) + ".txt");
  prueba::EscribeFichero(path, texto);
  return path;
}

// The octets of a frame the relay logged, its TCP prefix left out.
std::vector<int> Octetos(const std::string& m) {
  std::vector<int> o;
  for (std::size_t i = 0; i + 1 < m.size(); i += 3) {
    if (!std::isxdigit(static_cast<unsigned char>(m[i])) || !std::isxdigit(static_cast<unsigned char>(m[i + 1]))) {
      return {};
    }
    o.push_back(std::stoi(m.substr(i, 2), nullptr, 16));
  }
  if (o.size() > 10 && o[0] != 0x68 && o[0] != 0x10) o.erase(o.begin(), o.begin() + 10);
  return o;
}

class LecturasVentana : public prueba::MarcoConRele {
 protected:
  struct Lectura {
    std::vector<std::string> cajas;
    std::vector<std::pair<int, int>> conjuntos;  // each settings set question (set, relay table), tries too
    int tramas = 0;
  };

  LOGICAL_DEVICE* Equipo() const { return CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses->p_lds->front(); }
  NODO_AJUSTE* Z2() const { return BuscaAjustePorAcronimo("Z2_T_FASES", Equipo()->p_grp_ajs); }
  DatosCom& Linea() const { return Equipo()->p_ses->p_ses_int->datos_com; }

  // The sample device on the relay with Z2_T_FASES at `valor`, its session
  // open and "Ajustes" chosen.
  void Abre(float valor) {
    ASSERT_NO_FATAL_FAILURE(Rele(ConZ2(dir(), valor).string()));
    ASSERT_NO_FATAL_FAILURE(Comunica());
    ASSERT_TRUE(prueba::PulsaNodo(Arbol(), ITEM_GRP_AJUSTES));
  }
  // The relay's device at address 1 now holds Z2_T_FASES at `valor`.
  void ValorRele(float valor) { ASSERT_TRUE(rele_->Orden("equipo 1 " + ConZ2(dir(), valor).string())); }

  // "Pedir" in the settings list, as a user presses it: its boxes and what
  // went to the relay.
  Lectura Pide() {
    Lectura l;
    rele_->Registro();
    host().Clear();
    EXPECT_TRUE(prueba::PulsaBoton(Vista(), ID_CMD_PEDIR));
    l.cajas = TextosCajas();
    for (const std::string& m : rele_->Registro()) {
      if (m.rfind("MALA ", 0) == 0) continue;
      ++l.tramas;
      const std::vector<int> o = Octetos(m);
      if (o.size() >= 14 && o[0] == 0x68 && o[6] == 67) l.conjuntos.emplace_back(o[12], o[13]);
    }
    return l;
  }

  // The tables of Z2_T_FASES the window shows as the device's, each
  // checked against the relay's `valor`.
  int TablasMostradas(float valor) const {
    int n = 0;
    NODO_AJUSTE* z2 = Z2();
    for (int32_t t = 0; t < kTablas; ++t) {
      if ((z2->bits_valor_rele >> t & 1u) == 0) continue;
      ++n;
      EXPECT_FLOAT_EQ(LeeRealAjuste(static_cast<const uint8_t*>(DamePunteroValorAjuste(z2, t, REMOTO))), valor)
          << "tabla " << t + 1 << " shown as the device's";
    }
    return n;
  }

  // A read asked the device for its settings, or said why it did not in
  // one box; what it shows is the relay's. A read that said nothing showed
  // every table, as the relay holds it.
  void PidioODijo(const Lectura& l, float valor) {
    const int mostradas = TablasMostradas(valor);
    if (l.cajas.empty()) {
      EXPECT_FALSE(l.conjuntos.empty()) << "a read that asked nothing said nothing";
      EXPECT_EQ(mostradas, kTablas);
      return;
    }
    ASSERT_EQ(l.cajas.size(), 1u) << Cajas();
    EXPECT_GT(l.cajas[0].size(), 10u) << Cajas();
    for (const char* prohibido : {"TOO=", "Lin=", "IDS_", "tkMsg", "NOSACAR"}) {
      EXPECT_EQ(l.cajas[0].find(prohibido), std::string::npos) << l.cajas[0];
    }
    // A read that asked and did not get every table names what it lacks.
    if (!l.conjuntos.empty() && mostradas < kTablas) {
      EXPECT_NE(l.cajas[0].find("Sin leer del equipo: "), std::string::npos) << l.cajas[0];
      for (int32_t t = 0; t < kTablas; ++t) {
        if ((Z2()->bits_valor_rele >> t & 1u) != 0) continue;
        EXPECT_NE(l.cajas[0].find("Tabla " + std::to_string(t + 1)), std::string::npos) << l.cajas[0];
      }
    }
  }
};

// A device that stops answering, a read after the failed one, the same
// address answering again with other values, then silent again while it
// holds others still: after each, every read asks or says why, and shows
// only the relay's values. Once the device answers again, a read gets its
// new values whole.
TEST_F(LecturasVentana, EveryReadAfterASilentDeviceAsksItOrSaysWhyAndShowsOnlyWhatItGot) {
  ASSERT_NO_FATAL_FAILURE(Abre(0.55f));
  // Short waits for each answer keep the silent reads short.
  Linea().t_mensaje_red = 300;
  Lectura l = Pide();
  ASSERT_TRUE(l.cajas.empty()) << Cajas();
  ASSERT_EQ(TablasMostradas(0.55f), kTablas);

  ASSERT_TRUE(rele_->Orden("silencio siempre"));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("silent " + std::to_string(i));
    l = Pide();
    ASSERT_FALSE(l.cajas.empty()) << "a read of a silent device said nothing";
    ASSERT_NO_FATAL_FAILURE(PidioODijo(l, 0.55f));
  }

  // Answering again, with other values.
  ASSERT_TRUE(rele_->Orden("silencio 0"));
  ASSERT_NO_FATAL_FAILURE(ValorRele(0.66f));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("answering " + std::to_string(i));
    l = Pide();
    ASSERT_NO_FATAL_FAILURE(PidioODijo(l, 0.66f));
  }
  // The second read at the latest finds the device and reads every table.
  EXPECT_TRUE(l.cajas.empty()) << Cajas();
  EXPECT_FALSE(l.conjuntos.empty());
  EXPECT_EQ(TablasMostradas(0.66f), kTablas);

  // Silent again, holding other values: no read shows the old ones as the
  // device's.
  ASSERT_NO_FATAL_FAILURE(ValorRele(0.77f));
  ASSERT_TRUE(rele_->Orden("silencio siempre"));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("silent again " + std::to_string(i));
    l = Pide();
    ASSERT_FALSE(l.cajas.empty()) << "a read of a silent device said nothing";
    ASSERT_NO_FATAL_FAILURE(PidioODijo(l, 0.77f));
  }
  ASSERT_TRUE(rele_->Orden("silencio 0"));
}

// The device restarts once it took a settings set's question: the read
// asks that table again and gets it, or names it, with the reason, as not
// read; whatever it shows is what the relay now holds, never the values an
// earlier read left.
TEST_F(LecturasVentana, ARestartDuringAReadLeavesNoTableShownThatThisReadDidNotGet) {
  ASSERT_NO_FATAL_FAILURE(Abre(0.55f));
  Lectura l = Pide();
  ASSERT_TRUE(l.cajas.empty()) << Cajas();
  ASSERT_EQ(TablasMostradas(0.55f), kTablas);
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const float valor = 0.6f + 0.05f * static_cast<float>(k);
    ASSERT_NO_FATAL_FAILURE(ValorRele(valor));
    ASSERT_TRUE(rele_->Orden("tras 1 67 " + std::to_string(k) + " reinicia 1 700 0"));
    l = Pide();
    ASSERT_FALSE(l.conjuntos.empty());
    ASSERT_NO_FATAL_FAILURE(PidioODijo(l, valor));
    // The next read gets every table.
    l = Pide();
    EXPECT_TRUE(l.cajas.empty()) << Cajas();
    EXPECT_EQ(TablasMostradas(valor), kTablas);
  }
}

// A device that takes the first settings set's question and answers nothing
// more: the read, left alone, asks that set with the line's tries and ends
// there, with one box that says why and names every table it did not get;
// no later table is asked, and no value an earlier read left is shown as
// the device's.
TEST_F(LecturasVentana, ADeadDeviceEndsTheReadAtTheFirstTableTheLineLost) {
  ASSERT_NO_FATAL_FAILURE(Abre(0.55f));
  Lectura l = Pide();
  ASSERT_TRUE(l.cajas.empty()) << Cajas();
  ASSERT_EQ(TablasMostradas(0.55f), kTablas);
  std::set<std::pair<int, int>> todos(l.conjuntos.begin(), l.conjuntos.end());
  ASSERT_GT(todos.size(), 1u);

  Linea().t_mensaje_red = 300;
  ASSERT_TRUE(rele_->Orden("tras 1 67 1 silencio siempre"));
  l = Pide();
  ASSERT_TRUE(rele_->Orden("silencio 0"));
  ASSERT_EQ(l.cajas.size(), 1u) << Cajas();
  EXPECT_NE(l.cajas[0].find("No se ha podido completar la lectura: el equipo dejó de responder"), std::string::npos)
      << l.cajas[0];
  EXPECT_NE(l.cajas[0].find("Sin leer del equipo: "), std::string::npos) << l.cajas[0];
  for (int t = 1; t <= kTablas; ++t) {
    EXPECT_NE(l.cajas[0].find("Tabla " + std::to_string(t)), std::string::npos) << l.cajas[0];
  }
  // Only the first set was asked, with its tries.
  ASSERT_FALSE(l.conjuntos.empty());
  const std::set<std::pair<int, int>> pedidos(l.conjuntos.begin(), l.conjuntos.end());
  EXPECT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(*pedidos.begin(), l.conjuntos.front());
  EXPECT_EQ(TablasMostradas(0.55f), 0);
}

// The same dead device with the line's own waits: while the read waits for
// the silent set, the frame's title and the progress pane keep counting the
// whole read's remaining time second by second from the read's start; they
// do not stay blank or frozen until a status text comes.
TEST_F(LecturasVentana, WhileTheDeviceIsSilentTheTitlesClockGoesOn) {
  ASSERT_NO_FATAL_FAILURE(Abre(0.55f));
  Lectura l = Pide();
  ASSERT_TRUE(l.cajas.empty()) << Cajas();

  ASSERT_TRUE(rele_->Orden("tras 1 67 1 silencio siempre"));
  // What the frame shows, seen as the read pumps its events.
  std::set<std::string> titulos;
  std::set<std::string> paneles;
  QTimer muestra;
  QObject::connect(&muestra, &QTimer::timeout, [&] {
    const std::string t = marco_->windowTitle().toStdString();
    if (t.find("Pet.ajustes, ") != std::string::npos) titulos.insert(t);
    const std::string p = marco_->Barra()->ProgresoDibujado().texto;
    if (p.find("Pet.ajustes, ") != std::string::npos) paneles.insert(p);
  });
  muestra.start(200);
  l = Pide();
  muestra.stop();
  ASSERT_TRUE(rele_->Orden("silencio 0"));
  ASSERT_EQ(l.cajas.size(), 1u) << Cajas();
  // The first set came at once; the silent one took the line's tries, many
  // seconds in which the clock went on.
  auto con_reloj = [](const std::set<std::string>& textos) {
    int n = 0;
    for (const std::string& t : textos) {
      const std::size_t coma = t.rfind(", ");
      if (coma != std::string::npos && t.size() - coma - 2 == 5 && t[coma + 4] == ':') ++n;
    }
    return n;
  };
  std::string vistos;
  for (const std::string& t : titulos) vistos += t + " | ";
  EXPECT_GE(con_reloj(titulos), 3) << vistos;
  EXPECT_GE(con_reloj(paneles), 3) << vistos;
}

}  // namespace

}  // namespace SETARA_ID_UNICO
