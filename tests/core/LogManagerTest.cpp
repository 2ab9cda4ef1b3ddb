/*
 * Tests the log manager's line prefixes, level filtering, start-up and shut-down, the choice of
 * log file and the side files of writeMyLog. Each test makes a TestEnv and reads back what the log
 * wrote to its file through env.readLog. LogFixture starts the manager on that file for each test.
 * Before start-up and after shut-down, lines go to stderr, which the tests capture with gtest's
 * capture calls.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "core/Config.h"
#include "core/LogManager.h"
#include "loop/GameManager.h"
#include "support/GameManagerSeam.h"
#include "support/TestEnv.h"

using vx::LogManager;
using vx::test::TestEnv;

namespace {

// The step prefix as the log writes it now.
std::string stepPrefix() {
  // "%4d " right-aligns the step count in four columns and adds a space: step 12 gives "  12 ", as
  // the test at 369 expects.
  char buf[32];
  snprintf(buf, sizeof(buf), "%4d ", vx::GameManager::getInstance().getStepCount());
  return buf;
}

// Starts only the log manager on the test's log file.
struct LogFixture : ::testing::Test {
  // Members are built in declaration order, and SetUp runs after both, so the log opens on this
  // test's file.
  TestEnv env;
  LogManager &log = LogManager::getInstance();
  void SetUp() override { ASSERT_EQ(0, log.startUp()); }
};

} // namespace

TEST_F(LogFixture, LineFormatHasTimeAndStepPrefixes) {
  // writeLog returns the length of the message alone, without the time and step prefixes.
  int n = log.writeLog("GameManager::run(): starting game loop");
  EXPECT_EQ(int(std::string("GameManager::run(): starting game loop").size()), n);
  std::vector<std::string> lines = env.readLog();
  ASSERT_EQ(1u, lines.size());
  // The first eight characters are the time string; a space and the step prefix follow.
  EXPECT_TRUE(vx::test::isTimeString(lines[0].substr(0, 8))) << lines[0];
  EXPECT_EQ(" " + stepPrefix() + "GameManager::run(): starting game loop", lines[0].substr(8));

  // The step prefix shows the game loop's step count.
  log.setLogTimeString(false);
  // The count is saved and put back, so later tests see the loop's own count again.
  int was = vx::LoopState::getInstance().getStepCount();
  vx::GameManagerSeam::setStepCount(12);
  log.writeLog("told");
  vx::GameManagerSeam::setStepCount(was);
  EXPECT_EQ("  12 told", env.readLog().back());
}

TEST_F(LogFixture, LevelsAndPrefixSwitches) {
  log.setLogTimeString(false);
  // A line above the current level is dropped, and writeLog returns 0.
  EXPECT_EQ(0, log.writeLog(1, "dropped at level %d", 1));
  log.writeLog("always %d", 1);
  log.writeLog(0, "level zero");
  log.setLogStepCount(false);
  log.writeLog("bare %s", "line");
  log.setLogTimeString(true);
  log.writeLog("time only");
  log.setLogLevel(1);  // below 2: not announced
  log.setLogTimeString(false);
  log.writeLog(1, "now written");
  log.writeLog(2, "still dropped");
  log.setLogLevel(3);
  log.writeLog(3, "level three");

  std::vector<std::string> lines = env.readLog();
  // Seven lines: the two dropped lines are absent, and setting level 3 adds its own announcement.
  ASSERT_EQ(7u, lines.size());
  EXPECT_EQ(stepPrefix() + "always 1", lines[0]);
  EXPECT_EQ(stepPrefix() + "level zero", lines[1]);
  EXPECT_EQ("bare line", lines[2]);
  EXPECT_TRUE(vx::test::isTimeString(lines[3].substr(0, 8))) << lines[3];
  EXPECT_EQ(" time only", lines[3].substr(8));
  EXPECT_EQ("now written", lines[4]);
  EXPECT_EQ("LogManager::setLogLevel(): log level 3", lines[5]);
  EXPECT_EQ("level three", lines[6]);
}

TEST_F(LogFixture, SecondStartUpRefusedAndShutDownReturnsToStderr) {
  log.setLogTimeString(false);
  log.setLogStepCount(false);
  // A second start-up returns -1 and writes its warning to the already open file, where it is the
  // first line read at 411.
  EXPECT_EQ(-1, log.startUp());
  log.setLogLevel(5);
  log.shutDown();
  EXPECT_FALSE(log.isStarted());
  ::testing::internal::CaptureStderr();
  // With both prefixes off, the line reaches stderr exactly as written, plus a newline.
  log.writeLog("after shut down");
  EXPECT_EQ("after shut down\n", ::testing::internal::GetCapturedStderr());
  std::vector<std::string> lines = env.readLog();
  EXPECT_EQ(std::vector<std::string>({"LogManager::startup(): Warning! LogManager already started.",
                                      "LogManager::setLogLevel(): log level 5",
                                      "LogManager::shutDown(): successfully stopped."}),
            lines);
}

TEST(LogManager, BeforeStartUpLinesGoToStderr) {
  TestEnv env;
  LogManager &log = LogManager::getInstance();
  log.setLogTimeString(false);
  ::testing::internal::CaptureStderr();
  log.writeLog("early %d", 42);
  // The time prefix is off, but the step prefix is on, so it appears even before start-up.
  EXPECT_EQ(stepPrefix() + "early 42\n", ::testing::internal::GetCapturedStderr());
}

TEST(LogManager, EnvironmentOverridesLogfileAndUnwritableNameFails) {
  TestEnv env;
  LogManager &log = LogManager::getInstance();
  std::string configured = env.path("configured.log");
  vx::Config::getInstance().setLogFile(configured);

  ASSERT_EQ(0, log.startUp());
  log.writeLog("to the env file");
  log.shutDown();
  EXPECT_TRUE(env.logContains("to the env file"));
  // The logfile set in Config was never written: the environment's file was used instead.
  EXPECT_TRUE(TestEnv::readLines(configured).empty());

  // An unwritable VEXMOOR_LOG fails even though logfile would work.
  std::string bad = env.dir() + "/no-such-dir/x.log";
  setenv("VEXMOOR_LOG", bad.c_str(), 1);
  log.setLogTimeString(false);
  log.setLogStepCount(false);
  ::testing::internal::CaptureStderr();
  // The manager is not started, so its warning goes to stderr.
  EXPECT_EQ(-1, log.startUp());
  EXPECT_EQ("LogManager::startup(): Warning! Unable to open file '" + bad + "'.\n",
            ::testing::internal::GetCapturedStderr());
  EXPECT_FALSE(log.isStarted());

  // A FIFO that is read gets every line, more than its pipe holds.
  std::string fifo = env.path("fifo.log"), got;
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  setenv("VEXMOOR_LOG", fifo.c_str(), 1);
  // Opening the read end without blocking lets startUp then open the FIFO for writing.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_EQ(0, log.startUp());
  ::fcntl(reader, F_SETFL, 0);  // reads wait, up to the end of the file
  std::thread drain([&] {
    char b[4096];
    for (ssize_t n; (n = ::read(reader, b, sizeof(b))) > 0;) got.append(b, size_t(n));
  });
  // With both prefixes off, each line is 99 digits and a newline, 100 bytes, so 1000 lines give
  // the 100000 bytes checked at 464.
  for (int i = 0; i < 1000; i++) log.writeLog("%099d", i);
  // Shut-down closes the write end, so the drain thread's read returns 0 and the thread can be
  // joined.
  log.shutDown();
  drain.join();
  ::close(reader);
  EXPECT_EQ(100000u, got.size());
}

TEST_F(LogFixture, WriteMyLogUsesTheMainLogAsOpenedAndSideFiles) {
  log.setLogTimeString(false);
  log.setLogStepCount(false);
  log.writeLog("first main line");

  // The name of the file actually opened is the main log, not reopened.
  EXPECT_GT(log.writeMyLog(env.logPath(), 1, "via writeMyLog %d", 1), 0);

  // The configured logfile was not opened (VEXMOOR_LOG won): a side file.
  std::string configured = env.path("configured.log");
  vx::Config::getInstance().setLogFile(configured);
  log.writeMyLog(configured, "side %d", 1);

  std::string side = env.path("side.log");
  log.writeMyLog(side, 99, "side line %d", 1);
  log.writeMyLog(side, "side line %d", 2);
  // Flushing lets readLog see the main file's lines while the manager still runs.
  log.flush();

  std::vector<std::string> main_lines = env.readLog();
  ASSERT_EQ(2u, main_lines.size());
  EXPECT_EQ("first main line", main_lines[0]);
  EXPECT_EQ("via writeMyLog 1", main_lines[1]);
  log.shutDown();  // closes the side files
  EXPECT_EQ(std::vector<std::string>({"side 1"}), TestEnv::readLines(configured));
  EXPECT_EQ(std::vector<std::string>({"side line 1", "side line 2"}), TestEnv::readLines(side));
}

TEST_F(LogFixture, WriteMyLogUnopenableFileWarnsAndRetries) {
  log.setLogTimeString(false);
  log.setLogStepCount(false);
  std::string bad = env.dir() + "/missing/side.log";
  ::testing::internal::CaptureStderr();
  log.writeMyLog(bad, "lost? %d", 1);
  log.writeMyLog(bad, "lost? %d", 2);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ("lost? 1\nlost? 2\n", err);  // the lines still reach stderr
  std::vector<std::string> lines = env.readLog();
  std::string warn = "LogManager::startup(): Warning! Can't open file '" + bad + "'.";
  // Each failed open writes a warning and an empty line to the main log, and the second call tries
  // to open the file again.
  EXPECT_EQ(std::vector<std::string>({warn, "", warn, ""}), lines);
}

TEST(LogManager, TimeStringFormat) {
  std::string t = vx::getTimeString();
  EXPECT_TRUE(vx::test::isTimeString(t)) << t;
  // Hours are two digits, so comparing the strings orders them as numbers.
  EXPECT_LE(t.substr(0, 2), "23");
  EXPECT_EQ(vx::test::stripLogPrefix(t + "   7 message"), "message");
  // stripLogPrefix removes a step number of any width, here five digits.
  EXPECT_EQ(vx::test::stripLogPrefix(t + " 12345 message"), "message");
  EXPECT_EQ(vx::test::stripLogPrefix("plain message"), "plain message");
}
