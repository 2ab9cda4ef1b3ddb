/*
 * Tests for how the world manager moves objects. They cover how each kind of solidness decides
 * whether a move goes through, the order in which both parties hear of a collision, and handlers
 * that change the mover or obstacle mid-move. They also cover sliding for movers that avoid
 * collisions, out-of-boundary events, a view that follows an object with slack, and whether the
 * spatial index stays consistent with many random movers. Each test builds probes with the
 * fixture's make, drives wm(), and checks return codes, positions, the shared event log and
 * per-probe counters.
 */
#include <cmath>
#include <utility>

#include "world/Geometry.h"
#include "world/WorldFixture.h"

using namespace vx;
using world_test::eventLog;
using world_test::Probe;
using world_test::WorldTest;

namespace {

// Decimal id string, used to build the log entries the tests expect.
std::string id(Object *o) { return std::to_string(o->getId()); }

// Builds the log line that receiver records on hearing a collision between o1 and o2; the
// expectations always list the mover as o1.
std::string coll(Object *receiver, Object *o1, Object *o2) {
  return id(receiver) + ":vx-collision:" + id(o1) + ":" + id(o2);
}

} // namespace

TEST_F(WorldTest, SpectralMoversPassSilently) {
  Probe *ghost = make(Vector(10, 10), SPECTRAL);
  Probe *wall = make(Vector(11, 10), HARD);
  // A spectral mover moves with 0 and raises no event, not even for the hard object it lands on.
  EXPECT_EQ(0, wm().moveObject(ghost, Vector(11, 10)));
  EXPECT_EQ(Vector(11, 10), ghost->getPosition());
  EXPECT_TRUE(eventLog().empty());
  EXPECT_EQ(0, wall->collisions);
  EXPECT_WORLD_OK();
}

TEST_F(WorldTest, HardAgainstHardBlocksAfterBothHearIt) {
  Probe *mover = make(Vector(10, 10));
  Probe *wall = make(Vector(11, 10));
  // Refused with -1 and left in place, yet both parties already got the event, the mover first.
  EXPECT_EQ(-1, wm().moveObject(mover, Vector(11, 10)));
  EXPECT_EQ(Vector(10, 10), mover->getPosition());
  EXPECT_EQ((std::vector<std::string>{coll(mover, mover, wall), coll(wall, mover, wall)}), eventLog());
  EXPECT_WORLD_OK();
}

TEST_F(WorldTest, SoftAndHardPassThroughUnlessNoSoft) {
  Probe *mover = make(Vector(10, 10));
  Probe *soft = make(Vector(11, 10), SOFT);
  EXPECT_EQ(0, wm().moveObject(mover, Vector(11, 10)));
  EXPECT_EQ(1, mover->collisions);
  EXPECT_EQ(1, soft->collisions);
  EXPECT_EQ(Vector(11, 10), mover->getPosition());
  mover->setNoSoft(true);
  // With no-soft set, 11.5 still overlaps the soft probe, so this move is refused; the soft probe
  // still hears it, making two.
  EXPECT_EQ(-1, wm().moveObject(mover, Vector(11.5f, 10)));
  EXPECT_EQ(Vector(11, 10), mover->getPosition());
  EXPECT_EQ(2, soft->collisions);
  // A soft mover passes through hard objects.
  Probe *s = make(Vector(30, 5), SOFT);
  Probe *hard = make(Vector(31, 5), HARD);
  EXPECT_EQ(0, wm().moveObject(s, Vector(31, 5)));
  EXPECT_EQ(1, s->collisions);
  EXPECT_EQ(1, hard->collisions);
  // Soft against soft with no_soft blocks too.
  s->setNoSoft(true);
  Probe *s2 = make(Vector(32, 5), SOFT);
  // The move is refused, but s2 is told once.
  EXPECT_EQ(-1, wm().moveObject(s, Vector(32, 5)));
  EXPECT_EQ(1, s2->collisions);
  EXPECT_WORLD_OK();
}

TEST_F(WorldTest, TwoObstaclesEachHearOnce) {
  Probe *mover = make(Vector(10, 10));
  // The box spans 2 wide from -0.5, so at x 11 it covers 10.5 to 12.5 and overlaps both walls.
  mover->setBox(Box(Vector(-0.5f, -0.5f), 2, 0.99f));
  Probe *w1 = make(Vector(11, 10));
  Probe *w2 = make(Vector(12, 10));
  EXPECT_EQ(-1, wm().moveObject(mover, Vector(11, 10)));
  // Events come in pairs per obstacle, mover then obstacle, w1's pair before w2's.
  EXPECT_EQ((std::vector<std::string>{coll(mover, mover, w1), coll(w1, mover, w1), coll(mover, mover, w2),
                                      coll(w2, mover, w2)}),
            eventLog());
  EXPECT_EQ(2, mover->collisions);
}

TEST_F(WorldTest, HandlerMovingTheMoverCancelsTheMove) {
  Probe *mover = make(Vector(10, 10));
  Probe *soft = make(Vector(11, 10), SOFT);
  // The handler moves the mover mid-collision, so the move is dropped and the handler's position
  // stands.
  soft->on_event = [&](Probe *, const Event *) { mover->setPosition(Vector(5, 5)); };
  EXPECT_EQ(-1, wm().moveObject(mover, Vector(11, 10)));
  EXPECT_EQ(Vector(5, 5), mover->getPosition());
  EXPECT_WORLD_OK();
  // A handler that turns the obstacle spectral: solidness is read after the handlers.
  Probe *wall = make(Vector(20, 10));
  Probe *m2 = make(Vector(19, 10));
  wall->on_event = [](Probe *self, const Event *) { self->setSolidness(SPECTRAL); };
  // The wall is spectral by the time blocking is decided, so the move succeeds.
  EXPECT_EQ(0, wm().moveObject(m2, Vector(20, 10)));
  EXPECT_WORLD_OK();
}

TEST_F(WorldTest, AvoidingObjectsSlideAlongHardObstacles) {
  Probe *mover = make(Vector(10, 10));
  mover->setAvoidCollisions(true);
  Probe *wall = make(Vector(11.4f, 10.8f));
  mover->setDirection(Vector(0.6f, 0.8f));
  mover->setSpeed(1);
  // At the predicted spot (10.6, 10.8) the wall lies straight along +x, so the normal is (-1, 0).
  EXPECT_EQ(Vector(-1, 0), getNormal(mover, wall));
  EXPECT_EQ(0, wm().moveObject(mover, mover->predictPosition()));
  // The x part of (0.6, 0.8) is cancelled by the normal, and the y part is kept at full speed 1,
  // giving (10, 11).
  EXPECT_EQ(Vector(10, 11), mover->getPosition());
  EXPECT_TRUE(eventLog().empty());  // nothing at the slide position
  EXPECT_WORLD_OK();

  // Straight into the wall: a zero slide, staying in place.
  Probe *m2 = make(Vector(30, 10));
  m2->setAvoidCollisions(true);
  Probe *w2 = make(Vector(31, 10));
  m2->setVelocity(Vector(1, 0));
  // The velocity lies wholly along the normal, so nothing is left to slide with; the result is 0,
  // the mover stays put, and the wall never hears.
  EXPECT_EQ(0, wm().moveObject(m2, Vector(31, 10)));
  EXPECT_EQ(Vector(30, 10), m2->getPosition());
  EXPECT_EQ(0, w2->collisions);

  // Onto a corner: a diagonal normal keeps both parts of the direction, the
  // horizontal one reversed, at the full speed.
  Probe *m3 = make(Vector(10, 20));
  m3->setAvoidCollisions(true);
  Probe *corner = make(Vector(11.2f, 21.2f));
  m3->setDirection(Vector(1, 1));
  m3->setSpeed(2);
  EXPECT_EQ(Vector(-1, -1), getNormal(m3, corner));
  EXPECT_EQ(0, wm().moveObject(m3, m3->predictPosition()));
  // Direction (1, 1) becomes (-1, 1); normalised and scaled by speed 2, that moves by -√2 in x and
  // +√2 in y.
  EXPECT_NEAR(10 - std::sqrt(2.0f), m3->getPosition().getX(), 1e-5);
  EXPECT_NEAR(20 + std::sqrt(2.0f), m3->getPosition().getY(), 1e-5);
  EXPECT_EQ(0, corner->collisions);

  // Only HARD movers slide.
  Probe *soft_mover = make(Vector(50, 10), SOFT);
  soft_mover->setAvoidCollisions(true);
  make(Vector(51, 10));
  soft_mover->setVelocity(Vector(1, 0));
  // A soft avoider simply passes through to the target.
  EXPECT_EQ(0, wm().moveObject(soft_mover, Vector(51, 10)));
  EXPECT_EQ(Vector(51, 10), soft_mover->getPosition());
}

TEST_F(WorldTest, SlidingIntoASecondHardObjectIsADoubleCollision) {
  // Log level 5 lets the double-collision message reach the log that logCount reads.
  LogManager::getInstance().setLogLevel(5);
  Probe *mover = make(Vector(10, 10));
  mover->setAvoidCollisions(true);
  make(Vector(11.4f, 10.8f));
  Probe *below = make(Vector(10, 11.5f));
  mover->setDirection(Vector(0.6f, 0.8f));
  mover->setSpeed(1);
  // The slide target (10, 11) overlaps the hard probe at y 11.5, so the whole move is refused,
  // with no events at all.
  EXPECT_EQ(-1, wm().moveObject(mover, mover->predictPosition()));
  EXPECT_EQ(Vector(10, 10), mover->getPosition());
  EXPECT_EQ(0, below->collisions);
  EXPECT_TRUE(eventLog().empty());
  EXPECT_EQ(1, logCount("WorldManager::moveObject(): Double collision. Object (avoid obstacles) cannot move."));
  // A soft object at the slide place does not stop the slide but hears of it.
  below->setSolidness(SOFT);
  // The same slide now ends on a soft object, which is passed through and told once.
  EXPECT_EQ(0, wm().moveObject(mover, mover->predictPosition()));
  EXPECT_EQ(Vector(10, 11), mover->getPosition());
  EXPECT_EQ(1, below->collisions);
  EXPECT_WORLD_OK();
}

TEST_F(WorldTest, OutEventOnceWhenLeavingTheBoundary) {
  Probe *o = make(Vector(78, 12));
  EXPECT_EQ(0, wm().moveObject(o, Vector(80, 12)));  // box still touches x 80
  EXPECT_EQ(0, o->outs);
  // Only at x 81 does the box fully leave x 80, so one out event fires.
  EXPECT_EQ(0, wm().moveObject(o, Vector(81, 12)));
  EXPECT_EQ(1, o->outs);
  // Staying outside does not repeat the event.
  EXPECT_EQ(0, wm().moveObject(o, Vector(85, 12)));
  EXPECT_EQ(1, o->outs);
  EXPECT_EQ(0, wm().moveObject(o, Vector(40, 12)));
  // Coming back in and leaving again at y -2 gives a second event.
  EXPECT_EQ(0, wm().moveObject(o, Vector(40, -2)));
  EXPECT_EQ(2, o->outs);
  EXPECT_WORLD_OK();
  // Spectral objects get it too, through update.
  Probe *s = make(Vector(1, 1), SPECTRAL);
  s->setVelocity(Vector(-1, 0));
  // Velocity -1 from x 1 carries the object out during these updates; it still gets exactly one
  // out event.
  for (int i = 0; i < 5; i++) wm().update();
  EXPECT_EQ(1, s->outs);
  EXPECT_WORLD_OK();
}

TEST_F(WorldTest, ViewFollowsWithinItsSlack) {
  wm().setBoundary(Box(Vector(0, 0), 300, 90));
  wm().setView(Box(Vector(0, 0), 80, 24));
  // Slack 0.25 of the 80×24 view gives a window 20 wide and 6 high around the centre: x 30..50 and
  // y 9..15 while the corner is (0, 0).
  wm().setViewSlack(Vector(0.25f, 0.25f));
  Probe *o = make(Vector(40, 12), SPECTRAL);
  ASSERT_EQ(0, wm().setViewFollowing(o));
  EXPECT_EQ(Vector(0, 0), wm().getView().getCorner());
  wm().moveObject(o, Vector(50, 15));  // on the window's edges: no scroll
  EXPECT_EQ(Vector(0, 0), wm().getView().getCorner());
  wm().moveObject(o, Vector(52, 12));
  // 52 is 2 past the window's right edge at 50, so the view shifts 2.
  EXPECT_EQ(Vector(2, 0), wm().getView().getCorner());
  wm().moveObject(o, Vector(52, 17));
  // 17 is 2 past the bottom edge at 15.
  EXPECT_EQ(Vector(2, 2), wm().getView().getCorner());
  wm().moveObject(o, Vector(20, 17));  // left of the window (32..52): back to 0
  // 20 is 12 left of 32, so the corner would become -10; it is clamped to 0.
  EXPECT_EQ(Vector(0, 2), wm().getView().getCorner());
  wm().moveObject(o, Vector(299, 89));
  // The corner is clamped to the boundary minus the view: 300-80 and 90-24.
  EXPECT_EQ(Vector(220, 66), wm().getView().getCorner());
  // Slack 0 keeps the object centred (within the boundary).
  wm().setViewSlack(Vector(0, 0));
  wm().moveObject(o, Vector(150, 45));
  // Centring gives 150-40 and 45-12.
  EXPECT_EQ(Vector(110, 33), wm().getView().getCorner());
  // Other movers do not scroll the view.
  Probe *p = make(Vector(10, 10), SPECTRAL);
  wm().moveObject(p, Vector(290, 80));
  // Only the followed object moves the view.
  EXPECT_EQ(Vector(110, 33), wm().getView().getCorner());
  // A narrow world clamps at 0.
  wm().setBoundary(Box(Vector(0, 0), 60, 90));
  wm().moveObject(o, Vector(55, 45));
  // 55-40 = 15 would exceed 60-80 = -20, and the corner ends at 0, not negative.
  EXPECT_EQ(0, wm().getView().getCorner().getX());
}

TEST_F(WorldTest, ManyMoversStayIndexedAcrossSteps) {
  wm().setBoundary(Box(Vector(0, 0), 120, 48));
  std::vector<Object *> all;
  // A fixed seed makes the run repeatable; rnd yields 15-bit values scaled to 0..1 inclusive.
  unsigned seed = 99;
  auto rnd = [&]() {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 16) & 0x7fff) / 32767.0f;
  };
  for (int i = 0; i < 150; i++) {
    // i % 3 cycles through the three solidness values; every 7th object avoids collisions and
    // every 11th has a 4×2 box.
    Probe *o = make(Vector(rnd() * 120, rnd() * 48), static_cast<Solidness>(i % 3));
    o->setVelocity(Vector(rnd() * 2 - 1, rnd() * 2 - 1));
    if (i % 7 == 0) o->setAvoidCollisions(true);
    if (i % 11 == 0) o->setBox(Box(Vector(-2, -1), 4, 2));
    all.push_back(o);
  }
  for (int step = 0; step < 40; step++) {
    wm().update();
    // Every 5th step flips active and rotates solidness on one of the first 36 objects, which
    // forces the index to update.
    if (step % 5 == 0) {
      Object *o = all[step];
      o->setActive(!o->isActive());
      o->setSolidness(static_cast<Solidness>((o->getSolidness() + 1) % 3));
    }
    // checkWorld returns an empty string when the world and its index agree.
    ASSERT_EQ("", vx::test::checkWorld(all)) << "step " << step;
    ObjectList solid = wm().solidObjects();
    for (int i = 0; i < solid.getCount(); i++) {
      Object *o = solid[i];
      Vector where = o->predictPosition();
      // The indexed collision query must match a brute-force scan at each solid object's predicted
      // position.
      ASSERT_TRUE(vx::test::slowCollisions(o, where) == wm().getCollisions(o, where)) << "step " << step;
    }
  }
  wm().markForDelete(wm().getAllObjects(true));
  wm().update();
  // After deleting everything and one update, the world must check out empty.
  EXPECT_EQ("", vx::test::checkWorld(std::vector<Object *>{}));
}

// A pool takes a party out of the world and straight back during the move:
// it is the same party, so every party still hears of the move and a HARD
// one refuses it. Cases: the wall re-enters itself; the mover re-enters the
// wall; the mover re-enters itself at a soft first party, the wall second.
TEST_F(WorldTest, PartiesEnteredAgainDuringTheMoveStillTakePart) {
  // Case 0 pools the wall from its own handler; case 1 pools the wall from the mover's handler;
  // case 2 pools the mover, with a soft first party and a separate hard wall.
  for (int c = 0; c < 3; c++) {
    eventLog().clear();
    const float y = 2.0f + 4 * c;
    Probe *mover = make(Vector(10, y)), *first = make(Vector(11, y), c == 2 ? SOFT : HARD);
    Probe *wall = c == 2 ? make(Vector(11, y)) : first, *pooled = c == 2 ? mover : wall;
    bool done = false;  // once
    (c == 0 ? wall : mover)->on_event = [&, pooled](Probe *, const Event *) {
      if (std::exchange(done, true)) return;
      EXPECT_EQ(0, wm().removeObject(pooled));
      EXPECT_EQ(0, wm().insertObject(pooled));
    };
    // Removing and reinserting does not drop a party, so the hard wall still refuses.
    EXPECT_EQ(-1, wm().moveObject(mover, Vector(11, y))) << c;
    EXPECT_EQ(Vector(10, y), mover->getPosition());
    std::vector<std::string> want{coll(mover, mover, first), coll(first, mover, first)};
    // Only case 2 has a separate wall, whose pair comes after the soft one.
    if (wall != first) want.insert(want.end(), {coll(mover, mover, wall), coll(wall, mover, wall)});
    EXPECT_EQ(want, eventLog()) << c;
  }
  EXPECT_WORLD_OK();
}
