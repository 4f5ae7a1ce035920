// The rules of the Redfish transport that hold whatever answers: which redirections are followed,
// how HTTP statuses read, what the session hands the plug-in and makes of its outcomes (against a
// plug-in table written here), where the plug-in is looked for - and that the provider library
// needs neither libcurl nor a TLS library, which only the plug-in links.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ManualClock.h"
#include "instrumentation/redfish/RedfishTransport.h"

namespace {

using namespace std::chrono_literals;
using Kesta::platform::httpStatusText;
using Kesta::platform::openRedfishSession;
using Kesta::platform::RedfishAnswer;
using Kesta::platform::redfishPlugin;
using Kesta::platform::redfishPluginCandidates;
using Kesta::platform::RedfishSession;
using Kesta::platform::RedfishTarget;
using Kesta::platform::RedirectTarget;
using Kesta::platform::sameServiceRedirect;
using Kesta::platform::SourceError;
using platform_test::ManualClock;

// ---------------------------------------------------------------------------------------------
// A plug-in table whose GET answers from a script.

struct Scripted {
  int outcome = BLUELIGHT_REDFISH_ANSWERED;
  unsigned int status = 200;
  std::string location;
  std::string body;
  std::string reason;
};

struct Script {
  std::deque<Scripted> answers;
  std::vector<std::string> paths;
  std::vector<unsigned int> timeouts;
  std::vector<unsigned long> limits;
  std::string host;
  unsigned int port = 0;
  std::string user;
  std::string password;
  std::string caFile;
  int verify = -1;
  bool refuseOpen = false;
  int closed = 0;
};
Script script;
int sessionToken = 0;

BluelightRedfishSession* scriptedOpen(const BluelightRedfishService* service, char* reason,
                                      unsigned int reasonSize) {
  if (script.refuseOpen) {
    std::snprintf(reason, reasonSize, "%s", "libcurl cannot make a handle");
    return nullptr;
  }
  script.host = service->host;
  script.port = service->port;
  script.user.assign(service->user, service->userLength);
  script.password.assign(service->password, service->passwordLength);
  script.caFile = service->caFile != nullptr ? service->caFile : "(none)";
  script.verify = service->verify;
  return reinterpret_cast<BluelightRedfishSession*>(&sessionToken);
}

void scriptedGet(BluelightRedfishSession*, const char* path, unsigned int timeoutMilliseconds,
                 unsigned long maxBytes, BluelightRedfishBodySink sink, void* context,
                 BluelightRedfishResult* result) {
  script.paths.emplace_back(path);
  script.timeouts.push_back(timeoutMilliseconds);
  script.limits.push_back(maxBytes);
  std::memset(result, 0, sizeof *result);
  if (script.answers.empty()) {
    result->outcome = BLUELIGHT_REDFISH_FAILED;
    std::snprintf(result->reason, sizeof result->reason, "%s", "the script is over");
    return;
  }
  const Scripted answer = script.answers.front();
  script.answers.pop_front();
  if (!answer.body.empty()) {
    sink(context, answer.body.data(), answer.body.size());
  }
  result->outcome = answer.outcome;
  result->httpStatus = answer.status;
  std::snprintf(result->location, sizeof result->location, "%s", answer.location.c_str());
  std::snprintf(result->reason, sizeof result->reason, "%s", answer.reason.c_str());
}

unsigned int scriptedConnections(const BluelightRedfishSession*) { return 1; }
void scriptedClose(BluelightRedfishSession*) { ++script.closed; }

const BluelightRedfishApi kScriptedApi = {BLUELIGHT_REDFISH_ABI_VERSION, scriptedOpen, scriptedGet,
                                          scriptedConnections, scriptedClose};

class RedfishSessionRules : public ::testing::Test {
 protected:
  void SetUp() override { script = Script(); }

  std::unique_ptr<RedfishSession> open() {
    RedfishTarget target;
    target.host = "bmc.example";
    target.port = 8443;
    target.credentials.user = "monitor";
    target.credentials.password = "s3cret";
    target.caFile = "/etc/kesta/ca.pem";
    return openRedfishSession(kScriptedApi, target, clock_);
  }

  RedfishAnswer get(const std::string& path) { return open()->get(path, clock_->now() + 2s); }

  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
};

TEST_F(RedfishSessionRules, TheSessionIsOpenedForTheServiceAndClosedWithIt) {
  {
    const std::unique_ptr<RedfishSession> session = open();
    EXPECT_EQ(script.host, "bmc.example");
    EXPECT_EQ(script.port, 8443u);
    EXPECT_EQ(script.user, "monitor");
    EXPECT_EQ(script.password, "s3cret");
    EXPECT_EQ(script.caFile, "/etc/kesta/ca.pem");
    EXPECT_EQ(script.verify, 1);
    EXPECT_EQ(script.closed, 0);
  }
  EXPECT_EQ(script.closed, 1);
  script.refuseOpen = true;
  try {
    open();
    FAIL() << "opened";
  } catch (const SourceError& error) {
    EXPECT_EQ(std::string(error.what()),
              "the Redfish transport cannot open a session: libcurl cannot make a handle");
  }
}

TEST_F(RedfishSessionRules, EachGetHasTheTimeLeftAndTheSizeLimit) {
  script.answers = {{BLUELIGHT_REDFISH_ANSWERED, 200, "", "{}", ""},
                    {BLUELIGHT_REDFISH_ANSWERED, 200, "", "{}", ""}};
  const std::unique_ptr<RedfishSession> session = open();
  const auto deadline = clock_->now() + 2s;
  EXPECT_EQ(session->get("/redfish/v1/", deadline).kind, RedfishAnswer::Kind::Body);
  clock_->advance(1750ms);
  clock_->advance(std::chrono::microseconds(500));
  EXPECT_EQ(session->get("/redfish/v1/Chassis", deadline).kind, RedfishAnswer::Kind::Body);
  EXPECT_EQ(script.timeouts, (std::vector<unsigned int>{2000, 250}));  // rounded up to the ms
  EXPECT_EQ(script.limits, (std::vector<unsigned long>{1048576, 1048576}));
  clock_->advanceTo(deadline);
  const RedfishAnswer late = session->get("/redfish/v1/Chassis/1", deadline);
  EXPECT_EQ(late.kind, RedfishAnswer::Kind::TimedOut);
  EXPECT_EQ(late.problem, "no answer");
  EXPECT_EQ(script.paths.size(), 2u) << "nothing is sent when no time is left";
}

TEST_F(RedfishSessionRules, OutcomesAndStatuses) {
  struct Row {
    Scripted answer;
    RedfishAnswer::Kind kind;
    std::string problem;
  };
  const std::vector<Row> rows = {
      {{BLUELIGHT_REDFISH_ANSWERED, 200, "", R"({"Name": "x"})", ""},
       RedfishAnswer::Kind::Body,
       ""},
      {{BLUELIGHT_REDFISH_ANSWERED, 204, "", "", ""}, RedfishAnswer::Kind::Body, ""},
      {{BLUELIGHT_REDFISH_ANSWERED, 404, "", "{}", ""},
       RedfishAnswer::Kind::Refused,
       "HTTP status 404 (Not Found)"},
      {{BLUELIGHT_REDFISH_ANSWERED, 302, "", "", ""},
       RedfishAnswer::Kind::Refused,
       "HTTP status 302"},
      {{BLUELIGHT_REDFISH_ANSWERED, 401, "", "{}", ""},
       RedfishAnswer::Kind::Refused,
       "HTTP status 401 (Unauthorized): the service does not accept the account of the "
       "credentials file"},
      {{BLUELIGHT_REDFISH_TIMED_OUT, 0, "", "", "Operation timed out"},
       RedfishAnswer::Kind::TimedOut,
       "no answer"},
      {{BLUELIGHT_REDFISH_TOO_LARGE, 0, "", "", "the body is larger than the limit"},
       RedfishAnswer::Kind::Refused,
       "the answer is larger than 1024 KiB; it is not read"},
      {{BLUELIGHT_REDFISH_CERTIFICATE, 0, "", "",
        "SSL certificate problem: unable to get local issuer certificate"},
       RedfishAnswer::Kind::Lost,
       "the service's certificate is not accepted: SSL certificate problem: unable to get local "
       "issuer certificate"},
      {{BLUELIGHT_REDFISH_UNREACHABLE, 0, "", "", "Could not connect to server"},
       RedfishAnswer::Kind::Lost,
       "no connection to the service: Could not connect to server"},
      {{BLUELIGHT_REDFISH_FAILED, 0, "", "", "Recv failure: Connection reset by peer"},
       RedfishAnswer::Kind::Lost,
       "Recv failure: Connection reset by peer"},
      {{BLUELIGHT_REDFISH_FAILED, 0, "", "", "line\nbreak"},
       RedfishAnswer::Kind::Lost,
       "line\\x0Abreak"},
  };
  for (const Row& row : rows) {
    script.answers = {row.answer};
    const RedfishAnswer answer = get("/redfish/v1/Chassis/1");
    EXPECT_EQ(answer.kind, row.kind) << row.answer.status << " " << row.answer.reason;
    EXPECT_EQ(answer.problem, row.problem);
    EXPECT_EQ(answer.body, row.kind == RedfishAnswer::Kind::Body ? row.answer.body : "");
  }
}

TEST_F(RedfishSessionRules, ARedirectionWithinTheServiceIsFollowed) {
  script.answers = {
      {BLUELIGHT_REDFISH_ANSWERED, 301, "https://BMC.example:8443/redfish/v1/Chassis/1U/", "", ""},
      {BLUELIGHT_REDFISH_ANSWERED, 307, "https://bmc.example:8443/redfish/v1/Chassis/1U#x", "", ""},
      {BLUELIGHT_REDFISH_ANSWERED, 200, "", R"({"Name": "1U"})", ""}};
  const RedfishAnswer answer = get("/redfish/v1/Chassis/1");
  EXPECT_EQ(answer.kind, RedfishAnswer::Kind::Body);
  EXPECT_EQ(answer.body, R"({"Name": "1U"})");
  EXPECT_EQ(script.paths,
            (std::vector<std::string>{"/redfish/v1/Chassis/1", "/redfish/v1/Chassis/1U/",
                                      "/redfish/v1/Chassis/1U"}));
}

TEST_F(RedfishSessionRules, ARedirectionElsewhereIsNotFollowed) {
  script.answers = {{BLUELIGHT_REDFISH_ANSWERED, 302,
                     "https://elsewhere.test:8443/redfish/v1/Chassis/1", "", ""}};
  const RedfishAnswer answer = get("/redfish/v1/Chassis/1");
  EXPECT_EQ(answer.kind, RedfishAnswer::Kind::Refused);
  EXPECT_EQ(answer.problem,
            "redirected (HTTP status 302) to https://elsewhere.test:8443/redfish/v1/Chassis/1, "
            "another host or port than the source names; not followed");
  EXPECT_EQ(script.paths.size(), 1u);
}

TEST_F(RedfishSessionRules, AtMostThreeRedirectionsInARow) {
  for (int i = 0; i < 5; ++i) {
    script.answers.push_back({BLUELIGHT_REDFISH_ANSWERED, 302,
                              "https://bmc.example:8443/redfish/v1/Loop" + std::to_string(i), "",
                              ""});
  }
  const RedfishAnswer answer = get("/redfish/v1/Chassis/1");
  EXPECT_EQ(answer.kind, RedfishAnswer::Kind::Refused);
  EXPECT_EQ(answer.problem, "redirected more than 3 times in a row; not followed further");
  EXPECT_EQ(script.paths.size(), 4u);
}

TEST(RedfishRedirections, OnlyToTheSameServiceAndPort) {
  struct Row {
    std::string location;
    std::string path;     // followed to this path, or
    std::string problem;  // refused for this
  };
  const std::vector<Row> rows = {
      {"https://bmc.example/redfish/v1/Chassis/1", "/redfish/v1/Chassis/1", ""},
      {"https://bmc.example:443/redfish/v1/Chassis/1", "/redfish/v1/Chassis/1", ""},
      {"HTTPS://BMC.EXAMPLE/redfish/v1/Chassis/1?only=this", "/redfish/v1/Chassis/1?only=this", ""},
      {"https://bmc.example", "/", ""},
      {"https://bmc.example/redfish/v1/#top", "/redfish/v1/", ""},
      {"https://bmc.example:8443/redfish/v1/", "", "another host or port than the source names"},
      {"https://10.1.2.3/redfish/v1/", "", "another host or port than the source names"},
      {"https://bmc.example.evil.test/redfish/v1/", "",
       "another host or port than the source names"},
      {"http://bmc.example/redfish/v1/", "", "which is not an https:// URL"},
      {"/redfish/v1/", "", "which is not an https:// URL"},
      {"https://monitor:s3cret@bmc.example/redfish/v1/", "", "which names an account"},
      {"https://bmc.example:44x/redfish/v1/", "", "which is not a URL"},
      {"https://bmc.example/redfish/v1/a b", "", "which is not a URL"},
  };
  for (const Row& row : rows) {
    const RedirectTarget target = sameServiceRedirect(row.location, "bmc.example", 443);
    EXPECT_EQ(target.path, row.path) << row.location;
    EXPECT_EQ(target.problem, row.problem) << row.location;
  }
  EXPECT_EQ(sameServiceRedirect("https://[FD00::5]:8443/redfish/v1/", "fd00::5", 8443).path,
            "/redfish/v1/");
  EXPECT_EQ(sameServiceRedirect("https://[fd00::6]:8443/redfish/v1/", "fd00::5", 8443).problem,
            "another host or port than the source names");
}

TEST(RedfishStatuses, TheUsualOnesAreNamed) {
  EXPECT_EQ(httpStatusText(500), "HTTP status 500 (Internal Server Error)");
  EXPECT_EQ(httpStatusText(503), "HTTP status 503 (Service Unavailable)");
  EXPECT_EQ(httpStatusText(403), "HTTP status 403 (Forbidden): the account may not read it");
  EXPECT_EQ(httpStatusText(418), "HTTP status 418");
}

// ---------------------------------------------------------------------------------------------
// The plug-in and the provider library as built.

std::string dynamicSection(const std::string& file) {
  std::string text;
  const std::string command = std::string(REDFISH_TEST_READELF) + " -d '" + file + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return text;
  }
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, got);
  }
  ::pclose(pipe);
  return text;
}

std::vector<std::string> needed(const std::string& file) {
  std::vector<std::string> libraries;
  const std::string text = dynamicSection(file);
  for (std::size_t at = text.find("(NEEDED)"); at != std::string::npos;
       at = text.find("(NEEDED)", at + 1)) {
    const std::size_t open = text.find('[', at);
    const std::size_t close = text.find(']', open);
    if (open != std::string::npos && close != std::string::npos) {
      libraries.push_back(text.substr(open + 1, close - open - 1));
    }
  }
  return libraries;
}

TEST(RedfishPlugin, TheProviderLibraryNeedsNeitherLibcurlNorTls) {
  const std::vector<std::string> libraries = needed(REDFISH_TEST_PROVIDER_LIBRARY);
  ASSERT_FALSE(libraries.empty()) << dynamicSection(REDFISH_TEST_PROVIDER_LIBRARY);
  for (const std::string& library : libraries) {
    EXPECT_EQ(library.find("curl"), std::string::npos) << library;
    EXPECT_EQ(library.find("libssl"), std::string::npos) << library;
    EXPECT_EQ(library.find("libcrypto"), std::string::npos) << library;
    EXPECT_EQ(library.find("gnutls"), std::string::npos) << library;
  }
}

TEST(RedfishPlugin, ThePlugInIsWhatNeedsLibcurl) {
  const std::vector<std::string> libraries = needed(REDFISH_TEST_PLUGIN);
  bool curl = false;
  for (const std::string& library : libraries) {
    curl = curl || library.rfind("libcurl", 0) == 0;
  }
  EXPECT_TRUE(curl) << dynamicSection(REDFISH_TEST_PLUGIN);
}

TEST(RedfishPlugin, LoadsFromBesideTheProgramWithItsVersion) {
  const BluelightRedfishApi& api = redfishPlugin();
  EXPECT_EQ(api.abiVersion, BLUELIGHT_REDFISH_ABI_VERSION);
  EXPECT_EQ(&redfishPlugin(), &api) << "the library is loaded once";
  Kesta::platform::RedfishPluginCache cache;
  EXPECT_EQ(&cache.get(), &api);
  EXPECT_EQ(&cache.get(), &api);
  char reason[BLUELIGHT_REDFISH_MAX_REASON] = {};
  EXPECT_EQ(api.open(nullptr, reason, sizeof reason), nullptr);
  EXPECT_STREQ(reason, "no service was named");
  api.close(nullptr);
}

TEST(RedfishPlugin, WhereItIsLookedFor) {
  const std::vector<std::string> candidates = redfishPluginCandidates("/opt/kesta/bin");
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_EQ(candidates[0], "/opt/kesta/bin/bluelightprofileprovider/bluelight-redfish.so");
  EXPECT_EQ(candidates[1], "/opt/kesta/lib/bluelightprofileprovider/bluelight-redfish.so");
  const std::string installed = "/bluelightprofileprovider/bluelight-redfish.so";
  ASSERT_GT(candidates[2].size(), installed.size());
  EXPECT_EQ(candidates[2].substr(candidates[2].size() - installed.size()), installed);
  EXPECT_EQ(candidates[2].front(), '/');
}

}  // namespace
