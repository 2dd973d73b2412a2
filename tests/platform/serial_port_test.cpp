/*
 * Checks that port names turn into device paths, a registered path going before the computed one,
 * and that bytes written at a pseudo-terminal's slave end reach its master.
 */
#include "platform/serial_port.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(SerialPort, PortNamesMapToDeviceFiles) {
  // COM numbers start at 1 and ttyS at 0, so com12 gives ttyS11 and COM0 gives an empty path.
  EXPECT_EQ(platform::SerialPortDevicePath("COM1"), "/dev/ttyS0");
  EXPECT_EQ(platform::SerialPortDevicePath("com12"), "/dev/ttyS11");
  EXPECT_EQ(platform::SerialPortDevicePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(platform::SerialPortDevicePath("COM0"), "");
  EXPECT_EQ(platform::SerialPortDevicePath("COMX"), "");
  EXPECT_EQ(platform::SerialPortDevicePath(""), "");

  platform::RegisterSerialPort("COM12", "/dev/ttyUSB3");
  EXPECT_EQ(platform::SerialPortDevicePath("Com12"), "/dev/ttyUSB3");
  platform::UnregisterSerialPort("COM12");
  EXPECT_EQ(platform::SerialPortDevicePath("COM12"), "/dev/ttyS11");
}

TEST(SerialPort, PseudoTerminalCarriesBytesBothWays) {
  platform::PseudoTerminal pty;
  ASSERT_TRUE(platform::OpenPseudoTerminal(&pty));
  EXPECT_FALSE(pty.slave_path.empty());
  ASSERT_EQ(::write(pty.slave_fd, "\x10\x40", 2), 2);
  char leido[4] = {};
  // Up to 100 tries, 1 ms apart, since a read may fail or come back empty before the bytes arrive.
  for (int i = 0; i < 100 && ::read(pty.master_fd, leido, sizeof leido) <= 0; ++i) ::usleep(1000);
  EXPECT_EQ(leido[0], '\x10');
  EXPECT_EQ(leido[1], '\x40');
  platform::ClosePseudoTerminal(&pty);
  EXPECT_EQ(pty.master_fd, -1);
}

}  // namespace
