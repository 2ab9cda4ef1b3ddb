/*
 * WorldManager is the singleton that owns the scene graph and runs the game world each step:
 * update moves every active object to its predicted position through moveObject, which raises
 * collision and out events and slides objects that avoid collisions, then deletes the objects
 * marked for deletion. Handlers may delete or remove objects mid-step, so walks use a Walk
 * snapshot of the removal count and last serial to tell whether an object still takes part, and
 * DeletedObjects remembers addresses already deleted so a later mark on them is ignored. The view
 * box follows one chosen object within a slack region and is kept inside the boundary. startUp
 * must run before objects can be inserted.
 */
#include "world/WorldManager.h"

#include <cmath>
#include <new>

#include "core/EventOwner.h"
#include "core/LogManager.h"
#include "core/PlaneGeometry.h"
#include "display/DisplayManager.h"
#include "world/EventCollision.h"
#include "world/EventOut.h"
#include "world/Geometry.h"
#include "world/Object.h"
#include "world/ViewObject.h"

namespace vx {

namespace {

LogManager &lm() { return LogManager::getInstance(); }

} // namespace

WorldManager::WorldManager()
    : m_p_view_following(nullptr), m_view_slack(0, 0), m_move_depth(0), m_removals(0) {
  setType("WorldManager");
}

WorldManager::~WorldManager() {}

void WorldManager::DeletedObjects::catchUp() {
  // m_order only grows; the hash index is filled lazily from where it last stopped, so adds stay
  // cheap until a look-up needs them.
  if (m_indexed == m_order.size()) return;
  m_index.reserve(m_order.size());
  for (; m_indexed < m_order.size(); m_indexed++) m_index.insert(m_order[m_indexed], true);
}

bool WorldManager::DeletedObjects::contains(Object *p_o) {
  // An empty order skips building the index on the common path.
  if (m_order.empty()) return false;
  catchUp();
  return m_index.find(p_o) != nullptr;
}

void WorldManager::DeletedObjects::forget(Object *p_o) {
  if (m_order.empty()) return;
  catchUp();
  // A forgotten address stays in m_order but leaves the index, and catchUp never re-adds entries
  // already indexed.
  m_index.erase(p_o);
}

void WorldManager::DeletedObjects::clear() {
  m_order.clear();
  m_index.clear();
  m_indexed = 0;
}

WorldManager &WorldManager::getInstance() {
  static WorldManager world_manager;
  return world_manager;
}

bool WorldManager::isValid(std::string event_type) const {
  EventOwner owner = eventOwner(event_type);
  // Input and game events belong to their own managers.
  if (owner == EventOwner::INPUT || owner == EventOwner::GAME) {
    lm().writeLog("WorldManager::isValid(): WorldManager does not handle %s", event_type.c_str());
    return false;
  }
  if (event_type == EVENT_OUT || event_type == EVENT_COLLISION) {
    lm().writeLog("WorldManager::isValid(): Event %s handled automatically.", event_type.c_str());
    return false;
  }
  return true;
}

int WorldManager::startUp() {
  if (refuseSecondStartUp()) return -1;
  // Leftover marks are dropped so a restarted world starts with empty deletion state.
  m_deletions.clear();
  m_deleted.clear();
  m_boundary = Box(Vector(0, 0), 0, 0);
  m_scene_graph.getGrid().setBoundary(m_boundary);
  setView(Box(Vector(0, 0), 0, 0));
  m_view_slack = Vector(0, 0);
  m_p_view_following = nullptr;
  // The scene graph starts before Manager::startUp, so isStarted stays false and insertObject
  // refuses objects until the scene graph can hold them.
  if (m_scene_graph.startUp() == -1) {
    lm().writeLog("WorldManager::startUp(): Error! Unable to startup Scenegraph");
    return -1;
  }
  Manager::startUp();
  lm().writeLog(5, "WorldManager::startUp(): successfully started.");
  return 0;
}

void WorldManager::shutDown() {
  Manager::shutDown();
  // A snapshot taken before any deletion, since destructors change the live lists.
  ObjectList all = getAllObjects(true);
  for (int i = 0; i < all.getCount(); i++) {
    Object *p_o = all[i];
    // A destructor may already have taken another object out of the world.
    if (!p_o || (!m_scene_graph.activeList().contains(p_o) && !m_scene_graph.inactiveList().contains(p_o)))
      continue;
    // Recorded as deleted so a markForDelete from any destructor ignores this address.
    m_deleted.add(p_o);
    delete p_o;
  }
  m_scene_graph.shutDown();
  // Marks made by the destructors above are dropped with the objects.
  m_deletions.clear();
  m_deleted.clear();
  m_p_view_following = nullptr;
  lm().writeLog(5, "WorldManager::shutDown(): Successfully stopped.");
}

int WorldManager::insertObject(Object *p_o) {
  // A new object may reuse the address of one deleted by the running loop.
  m_deleted.forget(p_o);
  if (!isStarted()) {
    lm().writeLog(2, "WorldManager::insertObject(): Warning! Not adding Object %d", p_o ? p_o->getId() : -1);
    lm().writeLog(2, "                              because WorldManager not started.");
    return -1;
  }
  // Each list holds an object once: a second entry would outlive the first
  // in the grid and be deleted twice at shut-down.
  if (contains(p_o)) {
    lm().writeLog("WorldManager::insertObject(): Error! Object %d (%p) already in the world.", p_o->getId(),
                  static_cast<void *>(p_o));
    return -1;
  }
  return m_scene_graph.insertObject(p_o);
}

int WorldManager::removeObject(Object *p_o) {
  // A removed object leaves the deletions, so the update loop never deletes it after it left by
  // another path.
  m_deletions.remove(p_o);
  if (p_o && m_p_view_following == p_o) m_p_view_following = nullptr;
  // Every removal moves the counter that takesPart compares against a walk's snapshot.
  m_removals++;
  return m_scene_graph.removeObject(p_o);
}

int WorldManager::markForDelete(Object *p_o) {
  // Deleted by the running loop already: the pointer is not touched again.
  if (p_o && m_deleted.contains(p_o)) return 0;
  // A second mark of the same object is ignored and still succeeds.
  if (m_deletions.contains(p_o)) return 0;
  if (m_deletions.insert(p_o) == -1) {
    lm().writeLog("WorldManager::markForDelete(): Error! unable to add Object %p to deletions list",
                  static_cast<void *>(p_o));
    return -1;
  }
  return 0;
}

int WorldManager::markForDelete(ObjectList list) {
  // Reserved once for the whole list instead of growing per insert.
  m_deletions.reserve(size_t(m_deletions.getCount()) + size_t(list.getCount()));
  int result = 0;
  const int AHEAD = 16;  // look-ups fetched this far ahead
  for (int i = 0; i < list.getCount(); i++) {
    if (i + AHEAD < list.getCount()) m_deletions.prefetch(list[i + AHEAD]);
    // One failed mark sets the result to -1 but the rest of the list is still marked.
    if (markForDelete(list[i]) == -1) result = -1;
  }
  return result;
}

void WorldManager::update() {
  // A snapshot of the active objects as the step begins: objects made during the step are not
  // moved until the next one.
  ObjectList objects = m_scene_graph.activeObjects();
  int count = objects.getCount();
  // An object taken out of the world during the step (pooled, or deleted by
  // its owner) takes no further part in it unless it is entered again, nor
  // does another made at its address.
  const Walk walk = beginWalk();
  for (int i = 0; i < count; i++) {
    Object *p_o = objects[i];
    if (!takesPart(walk, p_o)) continue;
    Vector p = p_o->predictPosition();
    // Objects with zero speed skip moveObject, so they raise no collision by standing still.
    if (p != p_o->getPosition()) {
      moveObject(p_o, p);
      if (!takesPart(walk, p_o)) continue;
    }
    // Path steering and acceleration come after the move, so the changed velocity is used in the
    // next step.
    p_o->followPathStep();
    p_o->applyAcceleration();
  }
  // Objects marked while this loop runs (by destructors) are deleted too.
  while (Object *p_o = m_deletions.front()) {
    m_deleted.add(p_o);
    // Its destructor takes it out of the world and of the deletions.
    delete p_o;
    // Guards against an object that stays at the front after deletion, which would otherwise loop
    // forever.
    if (m_deletions.front() == p_o) m_deletions.remove(p_o);
  }
  m_deleted.clear();
  m_deletions.clear();
}

void WorldManager::draw() {
  // Altitudes are drawn from 0 upward, so higher ones are drawn over lower ones.
  for (int alt = 0; alt <= MAX_ALTITUDE; alt++) {
    ObjectList visible = m_scene_graph.visibleObjects(alt);
    for (int i = 0; i < visible.getCount(); i++) {
      Object *p_o = visible[i];
      // View objects are drawn whether or not their box meets the view.
      if (boxIntersectsBox(getWorldBox(p_o), m_view) || dynamic_cast<ViewObject *>(p_o)) p_o->draw();
    }
  }
}

int WorldManager::moveObject(Object *p_o, Vector where) {
  if (!p_o) return -1;
  // Out of the world a move is only the setter: no collision, no out event.
  if (!m_scene_graph.holds(p_o)) {
    p_o->setPosition(where);
    return 0;
  }
  // Non-solid objects skip all collision work and go straight to the plain move.
  if (p_o->isSolid()) {
    // Counts nesting depth, since collision handlers may call moveObject again; the destructor
    // lowers it on every return.
    struct Depth {
      int &d;
      explicit Depth(int &depth) : d(depth) { d++; }
      ~Depth() { d--; }
    } depth(m_move_depth);
    bool do_move = true;
    std::vector<Object *> *p_list = nullptr, *p_list2 = nullptr;
    auto collect = [&](std::vector<Object *> &out, Vector at) {
      out.clear();
      m_scene_graph.forEachCollision(p_o, at, [&](Object *q) {
        out.push_back(q);
        return true;
      });
    };
    try {
      // One pair of lists per depth, so a nested call never overwrites the lists its caller is
      // still iterating; unique_ptr keeps each pair at a fixed address as the vector grows.
      if (static_cast<int>(m_move_lists.size()) < m_move_depth) m_move_lists.push_back(std::make_unique<MoveLists>());
      MoveLists &lists = *m_move_lists[m_move_depth - 1];
      p_list = &lists.hits;
      p_list2 = &lists.slide;
      collect(*p_list, where);
    } catch (const std::bad_alloc &) {
      lm().writeLog("WorldManager::moveObject(): Error! No memory for the collision list.");
      return -1;
    }
    std::vector<Object *> &list = *p_list;
    // A hard object that avoids collisions tries to slide along the first hard obstacle instead of
    // stopping.
    if (!list.empty() && p_o->getSolidness() == HARD && p_o->getAvoidCollisions()) {
      Object *p_hard = nullptr;
      for (size_t i = 0; i < list.size() && !p_hard; i++)
        if (list[i]->getSolidness() == HARD) p_hard = list[i];
      if (p_hard) {
        Vector n = getNormal(p_o, p_hard);
        // The tangent swaps the normal's components; keeping the direction only along it removes
        // the part into the obstacle, e.g. normal (1,0) and direction (0.6,0.8) give (0,0.8),
        // scaled to (0,speed).
        Vector t(n.getY(), n.getX());
        Vector d = p_o->getDirection();
        Vector v(d.getX() * std::fabs(t.getX()), d.getY() * std::fabs(t.getY()));
        // A diagonal normal, both components of size 1, flips x so the slide runs along the corner
        // rather than into it.
        if (std::fabs(n.getX()) == 1 && std::fabs(n.getY()) == 1) v.setX(-v.getX());
        v.normalize();
        v.scale(p_o->getSpeed());
        Vector where2 = p_o->getPosition() + v;
        try {
          collect(*p_list2, where2);
        } catch (const std::bad_alloc &) {
          lm().writeLog("WorldManager::moveObject(): Error! No memory for the collision list.");
          return -1;
        }
        for (Object *q : *p_list2)
          if (q->getSolidness() == HARD) {
            lm().writeLog(5, "WorldManager::moveObject(): Double collision. Object (avoid obstacles) cannot move.");
            return -1;
          }
        // The slide succeeded: the slide's collisions and position replace the blocked ones.
        list.swap(*p_list2);
        where = where2;
      }
    }
    if (!list.empty()) {
      Vector before = p_o->getPosition();
      // Handlers may take either party out of the world: a collision starts
      // only between objects that still take part, and one taken out blocks
      // nothing. One entered again (a pool) is the same party as before.
      const Walk walk = beginWalk();
      // Events go to both objects, mover first.
      for (size_t i = 0; i < list.size() && takesPart(walk, p_o); i++) {
        Object *p_q = list[i];
        if (!takesPart(walk, p_q)) continue;
        EventCollision c(p_o, p_q, where);
        p_o->eventHandler(&c);
        p_q->eventHandler(&c);
        if (!takesPart(walk, p_q)) continue;
        if (p_o->getSolidness() == HARD && p_q->getSolidness() == HARD) do_move = false;
        if (p_o->getNoSoft() && p_q->getSolidness() == SOFT) do_move = false;
      }
      // A handler that moved the mover itself takes precedence over this move.
      if (p_o->getPosition() != before) do_move = false;
    }
    if (!do_move) return -1;
    // A handler took the mover out of the world, so the position is set without boundary or view
    // work.
    if (!m_scene_graph.holds(p_o)) {
      p_o->setPosition(where);
      return 0;
    }
  }
  Box old_box = getWorldBox(p_o);
  p_o->setPosition(where);
  Box new_box = getWorldBox(p_o);
  // An out event is raised only as the box crosses from meeting the boundary to not meeting it,
  // not on every move outside.
  if (boxIntersectsBox(old_box, m_boundary) && !boxIntersectsBox(new_box, m_boundary)) {
    EventOut ov;
    p_o->eventHandler(&ov);
  }
  if (m_p_view_following == p_o) followView(p_o);
  return 0;
}

void WorldManager::followView(Object *p_o) {
  // The slack box is centred on the view, e.g. a view 80 wide at x 0 with slack 0.5 spans x
  // 20..60; an object at 65 moves the centre from 40 to 45.
  float cx = m_view.getCorner().getX() + m_view.getHorizontal() / 2;
  float cy = m_view.getCorner().getY() + m_view.getVertical() / 2;
  float left = cx - m_view.getHorizontal() * m_view_slack.getX() / 2;
  float right = cx + m_view.getHorizontal() * m_view_slack.getX() / 2;
  float top = cy - m_view.getVertical() * m_view_slack.getY() / 2;
  float bottom = cy + m_view.getVertical() * m_view_slack.getY() / 2;
  Vector p = p_o->getPosition();
  if (p.getX() < left)
    cx = cx - (left - p.getX());
  else if (p.getX() > right)
    cx = cx + (p.getX() - right);
  if (p.getY() < top)
    cy = cy - (top - p.getY());
  else if (p.getY() > bottom)
    cy = cy + (p.getY() - bottom);
  setViewPosition(Vector(cx, cy));
}

ObjectList WorldManager::getAllObjects(bool inactive_too) const {
  ObjectList list = m_scene_graph.activeList().toObjectList();
  if (inactive_too) m_scene_graph.inactiveList().appendTo(list);
  return list;
}

Object *WorldManager::objectWithId(int id) const { return m_scene_graph.objectWithId(id); }

ObjectList WorldManager::objectsOfType(std::string type) { return m_scene_graph.objectsOfType(type); }

ObjectList WorldManager::objectsAtPosition(Vector where) const {
  // The same 0.99 box centred on the point that a new object gets as its own box.
  return objectsInBox(Box(Vector(where.getX() - 0.5f, where.getY() - 0.5f), 0.99f, 0.99f));
}

ObjectList WorldManager::objectsInBox(Box box) const {
  ObjectList list;
  // Only active objects are tested by the shape queries below.
  for (Object *p_o : m_scene_graph.activeList())
    if (p_o && boxIntersectsBox(box, getWorldBox(p_o))) list.insert(p_o);
  return list;
}

ObjectList WorldManager::objectsInCircle(Circle circle) const {
  ObjectList list;
  for (Object *p_o : m_scene_graph.activeList())
    if (p_o && circleIntersectsBox(circle, getWorldBox(p_o))) list.insert(p_o);
  return list;
}

ObjectList WorldManager::objectsOnLine(Line line) const {
  ObjectList list;
  for (Object *p_o : m_scene_graph.activeList())
    if (p_o && lineIntersectsBox(line, getWorldBox(p_o))) list.insert(p_o);
  return list;
}

ObjectList WorldManager::solidObjects() const { return m_scene_graph.solidObjects(); }

ObjectList WorldManager::getCollisions(Object *p_o, Vector where) const {
  return m_scene_graph.getCollisions(p_o, where);
}

void WorldManager::setBoundary(Box new_boundary) {
  if (new_boundary == m_boundary) return;
  m_boundary = new_boundary;
  // The grid is rebuilt for the new size; objects that exist stay filed.
  m_scene_graph.getGrid().setBoundary(m_boundary);
  // The scene graph restarts after the grid takes the new boundary.
  m_scene_graph.restart();
}

Box WorldManager::getBoundary() const { return m_boundary; }

void WorldManager::setView(Box new_view) {
  m_view = new_view;
  // Goes through setViewCorner so the display manager's corner stays in step with the view.
  setViewCorner(m_view.getCorner());
}

void WorldManager::setViewCorner(Vector corner) {
  m_view.setCorner(corner);
  DisplayManager::getInstance().setViewCorner(corner);
}

Box WorldManager::getView() const { return m_view; }

void WorldManager::setViewSlack(Vector new_view_slack) {
  // Out-of-range slack is logged but still stored.
  if (new_view_slack.getX() < 0 || new_view_slack.getX() > 1 || new_view_slack.getY() < 0 ||
      new_view_slack.getY() > 1)
    lm().writeLog("WorldManager::setViewSlack(): Warning! view slack units out of range [0-1]");
  m_view_slack = new_view_slack;
}

Vector WorldManager::getViewSlack() const { return m_view_slack; }

void WorldManager::setViewPosition(Vector view_pos) {
  float x = view_pos.getX() - m_view.getHorizontal() / 2;
  float y = view_pos.getY() - m_view.getVertical() / 2;
  // Clamps the corner inside the boundary, e.g. boundary 100 wide, view 80, centre 95 gives 55,
  // then 20; a view wider than the boundary ends at 0.
  if (x + m_view.getHorizontal() > m_boundary.getHorizontal()) x = m_boundary.getHorizontal() - m_view.getHorizontal();
  if (x < 0) x = 0;
  if (y + m_view.getVertical() > m_boundary.getVertical()) y = m_boundary.getVertical() - m_view.getVertical();
  if (y < 0) y = 0;
  setViewCorner(Vector(x, y));
}

int WorldManager::setViewFollowing(Object *p_new_view_following) {
  if (!p_new_view_following) {
    m_p_view_following = nullptr;
    return 0;
  }
  // Only an object in the world, active or not, can be followed; otherwise -1 and the previous
  // choice stays.
  if (m_scene_graph.activeList().contains(p_new_view_following) ||
      m_scene_graph.inactiveList().contains(p_new_view_following)) {
    m_p_view_following = p_new_view_following;
    // The view snaps to the new object at once instead of waiting for its next move.
    setViewPosition(p_new_view_following->getPosition());
    return 0;
  }
  return -1;
}

Object *WorldManager::getViewFollowing() const { return m_p_view_following; }

WorldManager::Walk WorldManager::beginWalk() const { return Walk{m_removals, Object::s_last_serial}; }

// Without removals since the walk began, every object it found is still held.
bool WorldManager::takesPart(const Walk &walk, Object *p_o) const {
  // After removals, an object takes part only if still in the world and no newer than the walk, so
  // a new object at a freed address is left out.
  return m_removals == walk.removals || (contains(p_o) && p_o->m_serial <= walk.last_serial);
}

bool WorldManager::contains(Object *p_o) const {
  return p_o && (m_scene_graph.activeList().contains(p_o) || m_scene_graph.inactiveList().contains(p_o));
}

// 0 for an object outside the world, since no object is given serial 0.
uint64_t WorldManager::serialOf(Object *p_o) const { return contains(p_o) ? p_o->m_serial : 0; }

uint64_t WorldManager::getChangeCount() const { return m_scene_graph.getChangeCount(); }

int WorldManager::getDeletionCount() const { return m_deletions.getCount(); }

} // namespace vx
