#include <gtest/gtest.h>

#include "history_postgres/postgres_history_store.h"

using namespace shurencho;

TEST(ServerAddress, HostsPortsSocketsAndNoPasswords) {
  ServerAddress a;
  QString error;
  ASSERT_TRUE(
      ParseServerText(QStringLiteral(" postgresql://shurencho_learner@server.lan:5433/class1 "), &a, &error));
  EXPECT_EQ(a.user, QStringLiteral("shurencho_learner"));
  EXPECT_EQ(a.host, QStringLiteral("server.lan"));
  EXPECT_EQ(a.port, 5433);
  EXPECT_EQ(a.database, QStringLiteral("class1"));

  ASSERT_TRUE(
      ParseServerText(QStringLiteral("postgres://t@/shurencho?host=/run/my%20pg&port=6000"), &a, &error));
  EXPECT_EQ(a.host, QStringLiteral("/run/my pg"));
  EXPECT_EQ(a.port, 6000);
  ASSERT_TRUE(ParseServerText(QStringLiteral("postgresql://t@[::1]:7000"), &a, &error));
  EXPECT_EQ(a.host, QStringLiteral("::1"));
  EXPECT_EQ(a.port, 7000);
  EXPECT_EQ(a.database, QStringLiteral("shurencho"));

  for (const char* bad : {"postgresql://t:secret@server/db", "postgresql://t@server/db?password=secret",
                          "postgresql://t@server:99999/db", "mysql://t@server/db", "server.lan"}) {
    error.clear();
    EXPECT_FALSE(ParseServerText(QString::fromLatin1(bad), &a, &error)) << bad;
    EXPECT_FALSE(error.isEmpty()) << bad;
    EXPECT_FALSE(error.contains(QStringLiteral("secret"))) << bad;
  }
}
