// The text of "redfish:" sources and the credentials file they name: what is accepted, what it
// means, and every refusal word for word. No network: nothing here reads a service.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "FakeFileSystem.h"
#include "PlatformTestSupport.h"
#include "instrumentation/InstrumentationSource.h"
#include "instrumentation/redfish/RedfishCredentials.h"
#include "instrumentation/redfish/RedfishSource.h"

namespace {

using namespace std::chrono_literals;
using Kesta::platform::makeInstrumentationSource;
using Kesta::platform::OnReport;
using Kesta::platform::parseRedfishCredentials;
using Kesta::platform::parseRedfishSource;
using Kesta::platform::readRedfishCredentials;
using Kesta::platform::RedfishCredentials;
using Kesta::platform::redfishPathPrefix;
using Kesta::platform::RedfishSourceSettings;
using Kesta::platform::SourceError;
using platform_test::FakeFileSystem;
using Call = FakeFileSystem::Call;

const std::string kCredentials = "?credentials=/etc/kesta/rf.conf";

std::string refusal(const std::string& rest) {
  try {
    parseRedfishSource(rest);
  } catch (const SourceError& error) {
    return error.what();
  }
  return "(accepted)";
}

std::string credentialsRefusal(const std::string& text) {
  try {
    parseRedfishCredentials(text, "/etc/kesta/rf.conf");
  } catch (const SourceError& error) {
    return error.what();
  }
  return "(accepted)";
}

TEST(RedfishSourceText, AHostAndTheCredentialsWithEveryDefault) {
  const RedfishSourceSettings settings =
      parseRedfishSource("https://bmc-07.example.net" + kCredentials);
  EXPECT_EQ(settings.host, "bmc-07.example.net");
  EXPECT_EQ(settings.port, 443u);
  EXPECT_EQ(settings.credentialsFile, "/etc/kesta/rf.conf");
  EXPECT_EQ(settings.caFile, "");
  EXPECT_FALSE(settings.insecure);
  EXPECT_TRUE(settings.drives);
  EXPECT_EQ(settings.timeout, 2000ms);
  EXPECT_EQ(settings.onReport, OnReport::Alternating);
  EXPECT_EQ(redfishPathPrefix(settings), "redfish:bmc-07.example.net:443");
}

TEST(RedfishSourceText, EveryOption) {
  const RedfishSourceSettings settings = parseRedfishSource(
      "https://10.1.2.3:8443?credentials=/etc/kesta/rf.conf&ca=/etc/kesta/bmc-ca.pem&drives=no&"
      "timeout=500ms&on=steady&insecure=no");
  EXPECT_EQ(settings.host, "10.1.2.3");
  EXPECT_EQ(settings.port, 8443u);
  EXPECT_EQ(settings.caFile, "/etc/kesta/bmc-ca.pem");
  EXPECT_FALSE(settings.insecure);
  EXPECT_FALSE(settings.drives);
  EXPECT_EQ(settings.timeout, 500ms);
  EXPECT_EQ(settings.onReport, OnReport::Steady);
  EXPECT_EQ(redfishPathPrefix(settings), "redfish:10.1.2.3:8443");

  const RedfishSourceSettings insecure =
      parseRedfishSource("https://bmc" + kCredentials + "&insecure=YES&drives=Yes&timeout=60");
  EXPECT_TRUE(insecure.insecure);
  EXPECT_TRUE(insecure.drives);
  EXPECT_EQ(insecure.timeout, 60000ms);
}

TEST(RedfishSourceText, HostsAreKeptInLowerCaseAndIpv6InBrackets) {
  EXPECT_EQ(redfishPathPrefix(parseRedfishSource("https://BMC-07.Example.NET/" + kCredentials)),
            "redfish:bmc-07.example.net:443");
  const RedfishSourceSettings ipv6 = parseRedfishSource("https://[FD00::5]:8443" + kCredentials);
  EXPECT_EQ(ipv6.host, "fd00::5");
  EXPECT_EQ(ipv6.port, 8443u);
  EXPECT_EQ(redfishPathPrefix(ipv6), "redfish:[fd00::5]:8443");
  // A link-local address of the host interface, with its zone written as in URLs.
  EXPECT_EQ(redfishPathPrefix(parseRedfishSource("https://[fe80::1%25usb0]" + kCredentials)),
            "redfish:[fe80::1%25usb0]:443");
  EXPECT_EQ(parseRedfishSource("https://169.254.0.17" + kCredentials).host, "169.254.0.17");
}

TEST(RedfishSourceText, ValuesMayBeEscaped) {
  EXPECT_EQ(parseRedfishSource("https://bmc?credentials=/etc/kesta/rf%20one.conf").credentialsFile,
            "/etc/kesta/rf one.conf");
}

TEST(RedfishSourceText, RefusesWhatItCannotUse) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"",
       "a Redfish service is named by its URL: redfish:https://<host>[:<port>]?credentials=<file>"},
      {"bmc" + kCredentials,
       "a Redfish service is named by its URL: redfish:https://<host>[:<port>]?credentials=<file>"},
      {"HTTPS://bmc" + kCredentials,
       "a Redfish service is named by its URL: redfish:https://<host>[:<port>]?credentials=<file>"},
      {"http://bmc" + kCredentials,
       "a Redfish service is read over https:// only, so that the account is never sent in clear "
       "text"},
      {"https://" + kCredentials, "no host is named after \"redfish:https://\""},
      {"https://bmc/redfish/v1" + kCredentials,
       "the URL names the service only, https://<host>[:<port>]; the walk always starts at "
       "/redfish/v1/"},
      {"https://bmc//" + kCredentials,
       "the URL names the service only, https://<host>[:<port>]; the walk always starts at "
       "/redfish/v1/"},
      {"https://admin:s3cret@bmc" + kCredentials,
       "an account is never written into the source text; it belongs in the credentials file "
       "(credentials=<file>)"},
      {"https://bmc:0" + kCredentials, "the port \"0\" is not a number from 1 to 65535"},
      {"https://bmc:65536" + kCredentials, "the port \"65536\" is not a number from 1 to 65535"},
      {"https://bmc:" + kCredentials, "no port follows the ':' after the host"},
      {"https://fd00::5" + kCredentials,
       "an IPv6 address is written in brackets, e.g. redfish:https://[fd00::5]:443"},
      {"https://[fd00::5" + kCredentials, "the address \"[fd00::5\" has no closing ']'"},
      {"https://bmc_07!" + kCredentials, "\"bmc_07!\" is not a host name or IPv4 address"},
      {"https://bmc",
       "a Redfish service needs credentials=<file>, a file that only its owner can read"},
      {"https://bmc?credentials=", "credentials= names no file"},
      {"https://bmc?credentials=rf.conf", "credentials=rf.conf is not an absolute path"},
      {"https://bmc" + kCredentials + "&ca=ca.pem", "ca=ca.pem is not an absolute path"},
      {"https://bmc" + kCredentials + "&ca=", "ca= names no file"},
      {"https://bmc" + kCredentials + "&insecure=1",
       "insecure=1 must be insecure=yes or insecure=no"},
      {"https://bmc" + kCredentials + "&insecure=true",
       "insecure=true must be insecure=yes or insecure=no"},
      {"https://bmc" + kCredentials + "&insecure=yes&ca=/etc/kesta/ca.pem",
       "ca= and insecure=yes contradict each other: with insecure=yes no certificate is checked at "
       "all"},
      {"https://bmc" + kCredentials + "&drives=all", "drives=all must be drives=yes or drives=no"},
      {"https://bmc" + kCredentials + "&timeout=5ms", "timeout=5ms is outside 10 ms to 60 s"},
      {"https://bmc" + kCredentials + "&timeout=61", "timeout=61 is outside 10 ms to 60 s"},
      {"https://bmc" + kCredentials + "&timeout=soon",
       "timeout=soon is not a duration such as 1, 0.5, 2.25 (seconds) or 250ms"},
      {"https://bmc" + kCredentials + "&on=blinking",
       "on=blinking must be on=alternating or on=steady"},
      {"https://bmc" + kCredentials + "&description=Front",
       "unknown option \"description\" (expected credentials, ca, insecure, drives, timeout or "
       "on)"},
      {"https://bmc" + kCredentials + "&user=admin",
       "unknown option \"user\" (expected credentials, ca, insecure, drives, timeout or on)"},
      {"https://bmc" + kCredentials + "&drives=no&drives=yes",
       "the option \"drives\" is given twice"},
      {"https://bmc?", "the options after '?' must be name=value pairs joined by '&'"},
  };
  for (const auto& [text, reason] : cases) {
    EXPECT_EQ(refusal(text), reason) << text;
  }
}

TEST(RedfishSourceText, AnAccountInTheTextIsNeverRepeated) {
  const std::string message = refusal("https://admin:s3cret@bmc" + kCredentials);
  EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
}

TEST(RedfishSourceText, TheSchemeIsRegisteredWithTheOtherSources) {
  const auto source = makeInstrumentationSource("redfish:https://bmc" + kCredentials);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->name(), "redfish:https://bmc" + kCredentials);
  try {
    makeInstrumentationSource("redfish:http://bmc" + kCredentials);
    FAIL() << "accepted";
  } catch (const SourceError& error) {
    EXPECT_EQ(std::string(error.what()),
              "a Redfish service is read over https:// only, so that the account is never sent in "
              "clear text");
  }
  try {
    makeInstrumentationSource("redfsh:https://bmc");
    FAIL() << "accepted";
  } catch (const SourceError& error) {
    EXPECT_EQ(std::string(error.what()),
              "unknown kind of source (expected file:<path>, sysfs:<directory>, "
              "enclosure:[<directory>], ipmi:[<device>], ipmi-lan:<host>?credentials=<file> or "
              "redfish:https://<host>?credentials=<file>)");
  }
}

TEST(RedfishCredentialsFormat, UserAndPassword) {
  const RedfishCredentials credentials = parseRedfishCredentials(
      "# the account of the blue light provider\r\n\n  USER = monitor\r\npassword = s3=cr#t \n",
      "/etc/kesta/rf.conf");
  EXPECT_EQ(credentials.user, "monitor");
  EXPECT_EQ(credentials.password, "s3=cr#t");
  EXPECT_EQ(parseRedfishCredentials("user=a\npassword=", "/f").password, "");
  EXPECT_EQ(parseRedfishCredentials(
                "user=" + std::string(256, 'u') + "\npassword=" + std::string(256, 'p'), "/f")
                .password.size(),
            256u);
}

TEST(RedfishCredentialsFormat, RefusesWhatItCannotUse) {
  const std::string prefix = "credentials file \"/etc/kesta/rf.conf\" ";
  EXPECT_EQ(credentialsRefusal(""), prefix + "has no \"user = ...\" line");
  EXPECT_EQ(credentialsRefusal("user=a"), prefix + "has no \"password = ...\" line");
  EXPECT_EQ(credentialsRefusal("user=\npassword=b"), prefix + "line 1: the user name is empty");
  EXPECT_EQ(credentialsRefusal("user=" + std::string(257, 'u') + "\npassword=b"),
            prefix + "line 1: the user name is longer than 256 bytes");
  EXPECT_EQ(credentialsRefusal("user=a\npassword=" + std::string(257, 'p')),
            prefix + "line 2: the password is longer than 256 bytes");
  EXPECT_EQ(
      credentialsRefusal("user=ad:min\npassword=b"),
      prefix + "line 1: the user name holds a ':', which HTTP Basic authentication cannot carry");
  EXPECT_EQ(credentialsRefusal("user=a\npassword=b\nprivilege=user"),
            prefix + "line 3: unknown name (expected user or password)");
  EXPECT_EQ(credentialsRefusal("user=a\npassword=b\npassword=c"),
            prefix + "line 3: \"password\" is given twice");
  EXPECT_EQ(credentialsRefusal("user=a\ns3cret\n"), prefix + "line 2 is not \"name = value\"");
  EXPECT_EQ(credentialsRefusal(std::string("user=a\npassword=b\0c", 19)),
            prefix + "line 2: the value holds a NUL character");
}

TEST(RedfishCredentialsFormat, MessagesNeverShowAValue) {
  for (const std::string& text :
       {std::string("user=s3cret:s3cret\npassword=x"), std::string("user=a\ns3cret"),
        std::string("user=a\npassword=s3cret") + std::string(300, 'x'),
        std::string("user=a\npassword=b\ns3cret=s3cret")}) {
    const std::string message = credentialsRefusal(text);
    EXPECT_NE(message, "(accepted)") << text;
    EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
  }
}

// The file is checked by the rules of every credentials file (the IPMI tests go through each of
// them); these show that the Redfish source reads through the same checks.
TEST(RedfishCredentialsFile, TheFileIsCheckedBeforeAByteIsRead) {
  testsupport::TempDir dir;
  const std::string file = dir.file("rf.conf");
  platform_test::writeFileIn(file, "user = monitor\npassword = s3cret\n");
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  const auto files = FakeFileSystem::overRealFiles();
  try {
    readRedfishCredentials(file, *files);
    FAIL() << "accepted";
  } catch (const SourceError& error) {
    EXPECT_EQ(std::string(error.what()),
              "credentials file \"" + file +
                  "\" has mode 0644, which lets others read or change it; allow its owner only "
                  "(chmod 600)");
  }
  EXPECT_EQ(files->count(Call::Read, file), 0u);
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  const RedfishCredentials credentials = readRedfishCredentials(file, *files);
  EXPECT_EQ(credentials.user, "monitor");
  EXPECT_EQ(credentials.password, "s3cret");
  EXPECT_EQ(files->openDescriptors(), 0u);
}

}  // namespace
