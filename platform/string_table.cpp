#include "platform/string_table.h"

#include <map>
#include <memory>
#include <mutex>

namespace platform {
namespace {

struct Table {
  std::mutex mutex;
  // Texts are kept in stable storage so that returned pointers stay valid
  // while an entry is not replaced.
  std::map<int, std::unique_ptr<std::string>> entries;
};

Table& TheTable() {
  static Table* table = new Table();
  return *table;
}

}  // namespace

const char* FindStringResource(int id) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.entries.find(id);
  return it == table.entries.end() ? nullptr : it->second->c_str();
}

void SetStringResource(int id, std::string text) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.entries[id] = std::make_unique<std::string>(std::move(text));
}

void RemoveStringResource(int id) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.entries.erase(id);
}

}  // namespace platform
