/*
 * Lists serial ports by reading the kernel's tty entries, device nodes and udev records below a
 * root folder, and runs a thread that reports changes. A scan picks entries by name, then by UART
 * type or node, and fills in the details through helpers that answer empty or false when a file
 * cannot be read. The root is shared under a mutex and copied out by each scan, so a new root
 * counts from the next scan on, while a watch already placed stays on the old folder.
 */
#include "platform/serial_devices.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/read_regular.h"
#include "platform/thread_start.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

std::mutex g_root_mutex;
std::string g_root;

// Enough for any machine; a folder that lists more is not read further.
constexpr int kMaxEntries = 1024;
// A USB device sits a few levels above its tty interface.
constexpr int kMaxProductLevels = 6;
constexpr std::size_t kMaxProductText = 128;

// Wants one to four digits from `from` to the end: "ttyS12" from 4 passes, "ttyS" and "ttyS12345"
// fail. The limit keeps std::stoi in ScanSerialDevices within range, and the first test keeps the
// subtraction from wrapping.
bool AllDigits(const std::string& text, std::size_t from) {
  return text.size() > from && text.size() - from <= 4 &&
         std::all_of(text.begin() + static_cast<long>(from), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string FirstLine(const fs::path& file, std::size_t max) {
  std::string line;
  if (!ReadRegularFileStart(file.string(), max, &line, nullptr)) return std::string();
  // Without a line end the search gives npos, so the smaller value keeps the text whole instead of
  // growing it.
  line.resize(std::min(line.find_first_of("\r\n"), line.size()));
  return line;
}

std::string ProductOf(const fs::path& tty_entry, const fs::path& root) {
  std::error_code ec;
  // The "device" link is resolved first, so that each parent_path() climbs the real device tree,
  // from the interface to the USB device that holds "product".
  fs::path dir = fs::canonical(tty_entry / "device", ec);
  if (ec) return std::string();
  const fs::path top = fs::canonical(root, ec);
  for (int level = 0; level < kMaxProductLevels && !dir.empty() && dir != top && dir != dir.root_path(); ++level) {
    if (fs::is_regular_file(dir / "product", ec)) return FirstLine(dir / "product", kMaxProductText);
    dir = dir.parent_path();
  }
  return std::string();
}

std::string ByIdName(const fs::path& by_id_dir, const std::string& tty) {
  std::error_code ec;
  int count = 0;
  for (fs::directory_iterator it(by_id_dir, ec), end; !ec && it != end && count < kMaxEntries; it.increment(ec), ++count) {
    // A separate code: an entry that is no link must not end the loop, which stops once ec is set.
    std::error_code link_ec;
    const fs::path target = fs::read_symlink(it->path(), link_ec);
    // Only the last part is compared, since these links are relative, such as "../../ttyUSB0".
    if (!link_ec && target.filename() == tty) return it->path().filename().string();
  }
  return std::string();
}

// A udev record holds a few dozen lines; a longer one is not read further.
constexpr int kMaxUdevLines = 512;
constexpr std::size_t kMaxUdevLine = 4096;

bool IsUdevModem(const fs::path& tty_entry, const fs::path& root) {
  // "major:minor" of the tty names its udev record "c<major>:<minor>".
  const std::string number = FirstLine(tty_entry / "dev", 32);
  // For "188:0" the record is run/udev/data/c188:0. Checking both halves for digits means nothing
  // else can enter the path.
  const std::size_t colon = number.find(':');
  if (colon == std::string::npos || !AllDigits(number.substr(0, colon), 0) || !AllDigits(number, colon + 1)) {
    return false;
  }
  std::string bytes;
  // Room for every allowed line with its "\r\n": 512 * (4096 + 2) = 2098176 bytes.
  if (!ReadRegularFileStart((root / "run/udev/data" / ("c" + number)).string(), static_cast<std::size_t>(kMaxUdevLines) * (kMaxUdevLine + 2),
                            &bytes, nullptr)) {
    return false;
  }
  std::istringstream record(bytes);
  std::string line;
  for (int lines = 0; lines < kMaxUdevLines && std::getline(record, line); ++lines) {
    if (line.size() > kMaxUdevLine) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "E:ID_MODEM=1" || line == "E:ID_MM_PORT_TYPE_AT_PRIMARY=1" || line == "E:ID_MM_PORT_TYPE_AT_PPP=1") {
      return true;
    }
  }
  return false;
}

// Text that differs when a port comes, goes or changes its by-id name; a change in product or
// modem mark alone does not show. It relies on the scan's sorted order.
std::string Signature(const std::vector<SerialDevice>& devices) {
  std::string text;
  for (const SerialDevice& d : devices) text += d.tty + '\t' + d.by_id + '\n';
  return text;
}

}  // namespace

void SetDeviceRoot(const std::string& root) {
  std::lock_guard<std::mutex> lock(g_root_mutex);
  g_root = root;
}

std::string DeviceRoot() {
  std::lock_guard<std::mutex> lock(g_root_mutex);
  return g_root;
}

std::vector<SerialDevice> ScanSerialDevices() {
  const std::string root_text = DeviceRoot();
  const fs::path root = root_text.empty() ? fs::path("/") : fs::path(root_text);
  std::vector<SerialDevice> found;
  std::error_code ec;
  int count = 0;
  for (fs::directory_iterator it(root / "sys/class/tty", ec), end; !ec && it != end && count < kMaxEntries;
       it.increment(ec), ++count) {
    SerialDevice d;
    d.tty = it->path().filename().string();
    if (d.tty.rfind("ttyS", 0) == 0 && AllDigits(d.tty, 4)) {
      // A standard port without a UART reports type 0.
      std::istringstream type(FirstLine(it->path() / "type", 32));
      int kind = 0;
      // An unreadable type leaves nothing to extract, so that port is skipped like one of type 0.
      if (!(type >> kind) || kind == 0) continue;
      d.standard = true;
      d.standard_index = std::stoi(d.tty.substr(4));
      d.node = (root / "dev" / d.tty).string();
    } else if ((d.tty.rfind("ttyUSB", 0) == 0 && AllDigits(d.tty, 6)) ||
               (d.tty.rfind("ttyACM", 0) == 0 && AllDigits(d.tty, 6))) {
      std::error_code node_ec;
      if (!fs::exists(root / "dev" / d.tty, node_ec)) continue;
      d.adapter = true;
      d.product = ProductOf(it->path(), root);
      d.by_id = ByIdName(root / "dev/serial/by-id", d.tty);
      d.node = d.by_id.empty() ? (root / "dev" / d.tty).string() : (root / "dev/serial/by-id" / d.by_id).string();
    } else {
      continue;
    }
    d.modem = IsUdevModem(it->path(), root);
    found.push_back(std::move(d));
  }
  // Folder order is not fixed. Names sort as text, so "ttyS10" comes before "ttyS2".
  std::sort(found.begin(), found.end(), [](const SerialDevice& a, const SerialDevice& b) { return a.tty < b.tty; });
  return found;
}

struct SerialDeviceWatcher::State {
  // Runs on the watcher's thread, so it must not destroy the watcher: the destructor's join would
  // wait for itself.
  std::function<void()> on_change;
  int inotify_fd = -1;
  int stop_fd = -1;
  std::atomic<bool> stop{false};
  std::thread thread;

  void Run() {
    std::string last = Signature(ScanSerialDevices());
    while (!stop.load()) {
      // The stop descriptor comes first so that a count of 1 leaves inotify out. The timeout of
      // 1000 ms paces the rescans and bounds the wait for a stop.
      pollfd fds[2] = {{stop_fd, POLLIN, 0}, {inotify_fd, POLLIN, 0}};
      const int ready = ::poll(fds, inotify_fd >= 0 ? 2 : 1, 1000);
      if (ready > 0 && (fds[0].revents & POLLIN) != 0) return;
      if (inotify_fd >= 0) {
        if (ready <= 0 || (fds[1].revents & POLLIN) == 0) continue;
        // One notice for a burst: a plug-in creates several nodes at once.
        alignas(inotify_event) char buffer[4096];
        // Empties the non-blocking queue. After 64 reads it goes on anyway, so that steady changes
        // cannot hold off a stop; what is left wakes the next poll.
        for (int reads = 0; reads < 64 && ::read(inotify_fd, buffer, sizeof buffer) > 0; ++reads) {
        }
        on_change();
      } else {
        std::string now = Signature(ScanSerialDevices());
        if (now != last) {
          last = std::move(now);
          on_change();
        }
      }
    }
  }
};

SerialDeviceWatcher::SerialDeviceWatcher(std::function<void()> on_change) : state_(std::make_unique<State>()) {
  state_->on_change = std::move(on_change);
  state_->stop_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const std::string root = DeviceRoot();
  const std::string dev = (root.empty() ? std::string("/") : root + "/") + "dev";
  state_->inotify_fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (state_->inotify_fd >= 0 &&
      ::inotify_add_watch(state_->inotify_fd, dev.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0) {
    ::close(state_->inotify_fd);
    state_->inotify_fd = -1;
  }
  // The thread reads the descriptors without a lock, so they must be settled before it starts.
  state_->thread = StartThread([s = state_.get()] { s->Run(); });
}

SerialDeviceWatcher::~SerialDeviceWatcher() {
  state_->stop.store(true);
  const uint64_t one = 1;
  if (state_->stop_fd >= 0 && ::write(state_->stop_fd, &one, sizeof one) < 0) {
    // Without the wake-up the thread still sees the stop within a second.
  }
  // Joined before the descriptors are closed and State is freed, as the thread uses both until it
  // returns.
  state_->thread.join();
  if (state_->inotify_fd >= 0) ::close(state_->inotify_fd);
  if (state_->stop_fd >= 0) ::close(state_->stop_fd);
}

bool SerialDeviceWatcher::watching_nodes() const { return state_->inotify_fd >= 0; }

}  // namespace platform
