#pragma once
// Helpers shared by the tests: byte strings written as on the wire, private
// temporary folders, and a fixture that gives each test a clean program state.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui_host.h"

namespace prueba {

// "68 01 16" -> {0x68, 0x01, 0x16}. Blanks are optional between pairs.
std::vector<uint8_t> Bytes(std::string_view hex);
// {0x68, 0x01, 0x16} -> "68 01 16".
std::string Hex(const std::vector<uint8_t>& bytes);
std::string Hex(const uint8_t* bytes, std::size_t n);

std::string LeeFichero(const std::filesystem::path& path);
void EscribeFichero(const std::filesystem::path& path, std::string_view contenido);

// A folder of its own under the system's temporary folder, removed with the
// object.
class DirectorioTemporal {
 public:
  DirectorioTemporal();
  ~DirectorioTemporal();
  DirectorioTemporal(const DirectorioTemporal&) = delete;
  DirectorioTemporal& operator=(const DirectorioTemporal&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view nombre) const { return path_ / nombre; }

 private:
  std::filesystem::path path_;
};

// Each test starts in an empty current folder, with a recording UI host,
// a fresh trace object (tracing off) and an empty message queue.
class PruebaConEntorno : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  platform::RecordingUiHost& host() { return host_; }
  const std::filesystem::path& dir() const { return temporal_.path(); }
  // Texts of every box shown so far.
  std::vector<std::string> TextosCajas() const;

 private:
  DirectorioTemporal temporal_;
  std::filesystem::path anterior_;
  platform::RecordingUiHost host_;
  platform::UiHost* host_anterior_ = nullptr;
};

}  // namespace prueba
