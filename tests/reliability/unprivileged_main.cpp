// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the tests as an ordinary user: root reads and writes through every permission they take away.

#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (::geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      std::perror("cannot become an ordinary user");
      return 1;
    }
    if (::setuid(0) == 0) {
      static_cast<void>(std::fputs("still able to become root again\n", stderr));
      return 1;
    }
    // Root's temporary folder may be closed to the new user.
    ::setenv("TMPDIR", "/tmp", 1);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
