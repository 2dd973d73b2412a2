#pragma once
// The main window's status line that also notes, beside each text, the
// cursor the recording host showed when the text came: the last one pushed
// while any is up, -1 with none.

#include <string>
#include <vector>

#include "core/mensajes_ventana.h"
#include "tests/support/test_support.h"

namespace prueba {

class LineaEstadoCursores : public LineaEstado {
 public:
  explicit LineaEstadoCursores(const platform::RecordingUiHost& host) : host_(host) {}
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam l) override {
    if (id == WM_TEXTO_ESTADO) cursores.push_back(host_.cursor_depth() > 0 ? host_.cursors_pushed().back() : -1);
    return LineaEstado::HandleMessage(id, w, l);
  }
  // The cursor that came with the first text that is this one; -2 when no
  // such text came.
  int CursorDe(const std::string& texto) const {
    for (std::size_t i = 0; i < textos.size() && i < cursores.size(); ++i) {
      if (textos[i] == texto) return cursores[i];
    }
    return -2;
  }
  std::vector<int> cursores;

 private:
  const platform::RecordingUiHost& host_;
};

}  // namespace prueba
