// The support graph is built once, on the kit's first frame, with Bullet's exact distance
// test between the pieces' shapes and whatever their boxes overlap; afterwards the kit only
// walks its own arrays, and only when bodies changed or a supporter is still moving.
#include "engine/physics/DestructionKit.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/DestructionEventReceiver.h"
#include "engine/physics/FracturePiece.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

using detail::FromBullet;
using detail::PhysicsActor;
using detail::ToBullet;

// Keeps pieces kinematic until a lost support, an explosion or a caller turns them dynamic, and
// reports each release to the bound operations. OnStart must come first: it fills _slots and lays
// the graph out in two flat arrays, _supports and _dependents, in which each slot owns a range.
// Evaluate then drops lost pieces, spreads support through _queue and times out what stayed
// unheld, in that order. Every release goes through SetLoose. Pieces, supports and dependents name
// each other by slot index, so slots must not be reordered or removed once the graph is built.
struct CollectProxies final : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*> found;
    bool process(const btBroadphaseProxy* proxy) override {
        // A proxy without a client object has no collision object to test, so it is passed over.
        if (proxy->m_clientObject != nullptr) found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Bullet measures boxes, spheres and capsules without the margin they are grown by (a hull
// is its points, the margin outside them): the exact gap between two shapes is the
// measured one less those margins.
float CoreMargin(const Collider& collider) {
    const detail::ColliderState& s = collider.State();
    if (s.kind == detail::ShapeKind::Hull || !s.shape) return 0.0f;
    return s.shape->getMargin();
}

// The exact gap between two convex children (negative when they overlap).
float Gap(const PhysicsActor& a, int childA, const PhysicsActor& b, int childB) {
    // The cast is unchecked: every child of the compound must be a convex shape.
    const auto* shapeA = static_cast<const btConvexShape*>(a.compound->getChildShape(childA));
    const auto* shapeB = static_cast<const btConvexShape*>(b.compound->getChildShape(childB));
    const btTransform poseA = a.body->getWorldTransform() * a.compound->getChildTransform(childA);
    const btTransform poseB = b.body->getWorldTransform() * b.compound->getChildTransform(childB);
    btGjkEpaSolver2::sResults results;
    const btVector3 guess = poseB.getOrigin() - poseA.getOrigin();
    // When neither a distance nor a penetration depth can be found, -1 makes the pair count as
    // touching, as it lies below any tolerance of zero or more.
    if (!btGjkEpaSolver2::SignedDistance(shapeA, poseA, shapeB, poseB, guess, results)) return -1.0f;
    const Collider* ca = a.ColliderAt(childA);
    const Collider* cb = b.ColliderAt(childB);
    // For example, two boxes measured 0.10 apart with margins of 0.04 each have a real gap of
    // 0.02, which a tolerance of 0.05 accepts as contact.
    return results.distance - CoreMargin(*ca) - CoreMargin(*cb);
}

Vector3 AabbCentre(const btCollisionObject& object) {
    btVector3 mn, mx;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), mn, mx);
    return FromBullet((mn + mx) * 0.5f);
}

// Clamping the point to the world box gives the nearest point of the box. For a box from (0,0,0)
// to (2,2,2) and the point (5,1,0) that is (2,1,0), so the distance is 3; a point inside clamps to
// itself and gives 0.
float DistanceToBox(const btCollisionObject& object, const Vector3& point) {
    btVector3 mn, mx;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), mn, mx);
    const Vector3 nearest = glm::clamp(point, FromBullet(mn), FromBullet(mx));
    return glm::length(point - nearest);
}

}  // namespace

DestructionKit::DestructionKit() = default;

DestructionKit::~DestructionKit() {
    for (Slot& slot : _slots) {
        // A piece that outlives the kit would otherwise keep its link to it. The link is cleared
        // only if it still names this kit, and pieces already destroyed are skipped.
        if (FracturePiece* piece = slot.piece.Get(); piece != nullptr && piece->_kit == this) piece->_kit = nullptr;
    }
    // OnDisable clears _listening, so a kit that was switched off first is not removed a second
    // time.
    if (_listening && _physics != nullptr) _physics->RemoveExplosionListener(*this);
}

// --- Lifecycle ------------------------------------------------------------------------------

void DestructionKit::OnEnable() {
    // Has to be set before OnStart and OnUpdate run, as BuildGraph and OnUpdate use _physics
    // without a null check.
    _physics = &GetWorld().GetModule<PhysicsWorld>();
    _physics->AddExplosionListener(*this);
    _listening = true;
    _seenChange = -1;  // look again: things may have changed while the kit was off
    for (Slot& slot : _slots) slot.unsupportedSince = -1.0;  // the hold starts afresh
}

// Slots, graph and kinematic bodies stay as they are, so switching the kit on again needs no
// rebuild. ActivateByImpact and Activate still work meanwhile, since they do not ask whether the
// kit is enabled.
void DestructionKit::OnDisable() {
    if (_physics != nullptr) _physics->RemoveExplosionListener(*this);
    _listening = false;
}

// The graph must exist before Evaluate reads it. This first evaluation already starts the hold of
// pieces that stand on nothing.
void DestructionKit::OnStart() {
    BuildGraph();
    CheckBindings();
    Evaluate();
}

void DestructionKit::OnUpdate() {
    if (!_built) return;
    // _watching covers what only time decides, such as a hold running out, when no change in the
    // simulation would prompt another look.
    if (_watching || _physics->ChangeCount() != _seenChange) Evaluate();
}

// --- The graph ------------------------------------------------------------------------------

// The pieces held, the supports of each resting piece (what it touches below it at rest) and,
// for each piece, the pieces resting on it.
void DestructionKit::BuildGraph() {
    _built = true;
    std::unordered_map<const PhysicsActor*, int> slotOfActor;
    // All pieces get their slot before any contact is tested, so a piece can find a supporter that
    // comes later in the list. They are also kinematic by then; AddSupport would turn dynamic ones
    // away.
    HoldPieces(GatherPieces(), slotOfActor);

    // Contacts at rest: everything whose box comes within the tolerance, then the exact gap.
    detail::PhysicsEngine& engine = _physics->Engine();
    CollectProxies collect;
    // One list per slot for now, because the dependents of a piece turn up scattered over the
    // whole loop; they are joined into one array below.
    std::vector<std::vector<int>> dependents(_slots.size());
    _supports.clear();
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        Slot& slot = _slots[i];
        // Set before the state check, so a slot that is not resting still has a valid, empty
        // range.
        slot.firstSupport = static_cast<int>(_supports.size());
        if (slot.state != State::Resting) continue;
        const PhysicsActor& self = *slot.body->Actor();
        btVector3 mn, mx;
        self.body->getAabb(mn, mx);
        const btVector3 grow(_supportTolerance, _supportTolerance, _supportTolerance);
        collect.found.clear();
        // The coarse pass: with a tolerance of 0.05, a box from 0 to 1 on an axis is searched from
        // -0.05 to 1.05. The piece finds itself too, and AddSupport drops it.
        engine.broadphase.aabbTest(mn - grow, mx + grow, collect);
        for (const btCollisionObject* object : collect.found) {
            // Every object in the broadphase must carry its PhysicsActor as user pointer, as the
            // cast is not checked.
            AddSupport(i, self, *static_cast<const PhysicsActor*>(object->getUserPointer()), slotOfActor, dependents);
        }
        slot.supportCount = static_cast<int>(_supports.size()) - slot.firstSupport;
    }
    _dependents.clear();
    // Joins the lists into ranges. For example, the lists {1,2}, {2} and {} become the array 1,2,2
    // with starts 0,2,3 and counts 2,1,0.
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        _slots[i].firstDependent = static_cast<int>(_dependents.size());
        _slots[i].dependentCount = static_cast<int>(dependents[i].size());
        _dependents.insert(_dependents.end(), dependents[i].begin(), dependents[i].end());
    }
    _queue.clear();
    // A piece enters the queue at most once per evaluation, so with this room the queue does not
    // have to grow while SpreadSupport walks it.
    _queue.reserve(_slots.size());
}

std::vector<FracturePiece*> DestructionKit::GatherPieces() {
    std::vector<FracturePiece*> pieces;
    // An authored list replaces the search altogether: if all its references are dead, the kit
    // holds nothing instead of falling back to the hierarchy.
    if (_authoredPieces.empty()) {
        Owner().ForEachInHierarchy([&pieces](SceneObject& o) {
            if (auto* p = o.GetComponent<FracturePiece>()) pieces.push_back(p);
        });
    } else {
        for (const Ref<FracturePiece>& p : _authoredPieces) {
            if (p) pieces.push_back(p.Get());
        }
    }
    return pieces;
}

void DestructionKit::HoldPieces(const std::vector<FracturePiece*>& pieces,
                                std::unordered_map<const PhysicsActor*, int>& slotOfActor) {
    // Every piece is held from now on.
    _slots.clear();
    _slots.reserve(pieces.size());
    for (FracturePiece* piece : pieces) {
        // A piece belongs to one kit at a time. The kit that claimed it first keeps it, and this
        // one leaves it out without touching its body.
        if (piece->_kit != nullptr && piece->_kit != this) {
            Log::Error(Describe() + ": the piece '" + piece->Owner().Path() + "' already belongs to another kit");
            continue;
        }
        Slot slot;
        slot.piece = piece;
        Rigidbody* body = piece->Body();
        if (body == nullptr) {
            Log::Error(Describe() + ": the piece '" + piece->Owner().Path() + "' has no Rigidbody on its object");
            continue;
        }
        slot.body = body;
        piece->_kit = this;
        // The index is the place push_back is about to give the slot, so nothing may skip the
        // piece between here and there.
        piece->_index = static_cast<int>(_slots.size());
        body->SetIsKinematic(true);
        // Without an actor the slot keeps its default state, Gone, and gets no entry in the map.
        // It is still stored, so the piece's index stays valid.
        if (body->Actor() != nullptr) {
            slot.state = State::Resting;
            slot.rest = body->Position();
            slotOfActor[body->Actor()] = piece->_index;
        }
        _slots.push_back(std::move(slot));
    }
}

void DestructionKit::AddSupport(std::size_t i, const PhysicsActor& self, const PhysicsActor& other,
                                const std::unordered_map<const PhysicsActor*, int>& slotOfActor,
                                std::vector<std::vector<int>>& dependents) {
    if (&other == &self || other.trigger || other.queryOnly) return;
    if (other.IsDynamic()) return;  // loose things lying against it hold nothing
    // Touching at all?
    int touchingChild = -1;
    // Stops at the first touching pair, so another body adds one support however many of its
    // children touch. The child of the other body is kept, as it tells which collider does the
    // holding.
    for (int a = 0; a < self.compound->getNumChildShapes() && touchingChild < 0; ++a) {
        for (int b = 0; b < other.compound->getNumChildShapes(); ++b) {
            if (Gap(self, a, other, b) <= _supportTolerance) {
                touchingChild = b;
                break;
            }
        }
    }
    if (touchingChild < 0) return;
    const float height = AabbCentre(*self.body).y;
    Support support;
    if (auto it = slotOfActor.find(&other); it != slotOfActor.end()) {
        // The supporter must be lower by more than the tolerance: for a centre at 1.0 and a
        // tolerance of 0.05, one at 0.9 counts and one at 0.97 does not. Links therefore only lead
        // downwards, and neighbours side by side cannot hold each other up.
        if (!(AabbCentre(*other.body).y < height - _supportTolerance)) return;
        support.piece = it->second;
        support.rest = _slots[static_cast<std::size_t>(it->second)].rest;
        // The same link seen from below, which SpreadSupport follows upwards.
        dependents[static_cast<std::size_t>(it->second)].push_back(static_cast<int>(i));
    } else {
        Collider* collider = other.ColliderAt(touchingChild);
        // Here the touching collider's own centre is compared, not that of its whole body. A tall
        // wall with its centre above the piece's is no support, even where they touch.
        if (!(collider->WorldBounds().Center().y < height - _supportTolerance)) return;
        support.collider = collider;
        // Dynamic bodies were turned away above, so this one can still be moved by code. Its
        // position now is what Standing measures against later.
        if (other.rigidbody != nullptr) {
            support.body = other.rigidbody;
            support.hasBody = true;
            support.rest = other.rigidbody->Position();
        }
    }
    _supports.push_back(std::move(support));
}

bool DestructionKit::Standing(const Support& support) const {
    const float tolerance2 = _supportTolerance * _supportTolerance;
    if (support.piece >= 0) {
        const Slot& slot = _slots[static_cast<std::size_t>(support.piece)];
        // A piece set loose holds nothing up: what rested on it is left to the simulation too.
        return slot.state == State::Resting && slot.supported;
    }
    const Collider* collider = support.collider.Get();
    // A destroyed collider and one taken out of the simulation both stop holding.
    if (collider == nullptr || !collider->IsInPhysicsWorld()) return false;
    if (!support.hasBody) return true;  // static: stands while it is there
    const Rigidbody* body = support.body.Get();
    if (body == nullptr || body->Actor() == nullptr || !body->IsKinematic()) return false;
    const Vector3 d = body->Position() - support.rest;
    // Compares squares to spare the root: with a tolerance of 0.05, a shift of 0.03 gives 0.0009
    // against 0.0025 and holds, while 0.06 gives 0.0036 and does not. The shift is measured from
    // the rest position, so slow creep adds up and a supporter that returns holds again.
    return glm::dot(d, d) <= tolerance2;
}

// Which resting pieces are still held up, and what comes down: pieces gone or set loose by
// others are let go, support spreads up from what stands, and what nothing has held for a
// while falls. Looks again next frame while a supporter or a piece may still move.
void DestructionKit::Evaluate() {
    // Runs first, so that support is not spread through pieces that have gone or come loose since
    // the last look.
    ForgetLostPieces();
    const bool supportersMoving = SpreadSupport();
    const bool piecesWaiting = BringDownUnheld();
    // Overwrites the true that SetLoose may have set during this pass. Nothing is lost:
    // SpreadSupport already saw the pieces loosed before it, and BringDownUnheld returns true
    // whenever it looses one.
    _watching = supportersMoving || piecesWaiting;
    _seenChange = _physics != nullptr ? _physics->ChangeCount() : -1;
}

// A resting piece without an actor is out of the simulation for now. It keeps its state, but
// neither gives support nor runs down its hold.
bool DestructionKit::Present(const Slot& slot) {
    const Rigidbody* body = slot.body.Get();
    return body != nullptr && body->Actor() != nullptr;
}

int DestructionKit::Needed(const Slot& slot) const {
    // Rounds the share up: with 0.5, three supports need 2 (1.5 rounded up) and four need 2. The
    // small subtraction keeps a product a hair above a whole number from asking for one more.
    const int share = static_cast<int>(std::ceil(_supportShare * static_cast<float>(slot.supportCount) - 1e-4f));
    // At least one, so a piece with no supports at all can never count as held.
    return std::max(1, share);
}

void DestructionKit::ForgetLostPieces() {
    // Pieces destroyed, or set loose by someone else.
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        Slot& slot = _slots[i];
        if (slot.state != State::Resting) continue;
        Rigidbody* body = slot.body.Get();
        if (body == nullptr || !slot.piece) {
            // Nothing is left to release, so the piece is neither counted nor reported.
            slot.state = State::Gone;
        } else if (!body->IsKinematic()) {
            SetLoose(static_cast<int>(i), PieceActivation::External);
        }
    }
}

bool DestructionKit::SpreadSupport() {
    // Held up: enough of what held the piece at rest still stands, counting a resting
    // piece as standing once it is held up itself (so support spreads upwards from below).
    for (Slot& slot : _slots) {
        slot.supported = false;
        slot.standing = 0;
    }
    _queue.clear();
    bool moving = false;
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        Slot& slot = _slots[i];
        if (slot.state != State::Resting || !Present(slot)) continue;
        for (int s = slot.firstSupport; s < slot.firstSupport + slot.supportCount; ++s) {
            const Support& support = _supports[static_cast<std::size_t>(s)];
            const bool restingPiece =
                support.piece >= 0 && _slots[static_cast<std::size_t>(support.piece)].state == State::Resting;
            // Whether a resting piece stands is not known yet in this loop. It is counted in the
            // queue loop below instead, once it proves to be held, so no support is counted twice.
            if (restingPiece || !Standing(support)) continue;
            // A supporter that may still move away must be looked at again.
            const Rigidbody* body =
                support.piece >= 0 ? _slots[static_cast<std::size_t>(support.piece)].body.Get() : support.body.Get();
            if (body != nullptr && !body->IsKinematic() && !body->IsSleeping()) moving = true;
            ++slot.standing;
        }
        // These pieces are held without help from other pieces, and the spread starts from them.
        if (slot.standing >= Needed(slot)) {
            slot.supported = true;
            _queue.push_back(static_cast<int>(i));
        }
    }
    // The queue grows while it is walked, hence the index and the size read afresh on each turn.
    for (std::size_t q = 0; q < _queue.size(); ++q) {
        const Slot& from = _slots[static_cast<std::size_t>(_queue[q])];
        for (int d = from.firstDependent; d < from.firstDependent + from.dependentCount; ++d) {
            const int index = _dependents[static_cast<std::size_t>(d)];
            Slot& up = _slots[static_cast<std::size_t>(index)];
            if (up.state != State::Resting || up.supported || !Present(up)) continue;
            // Each held supporter adds one. A piece that needs two of its three supports goes to 1
            // at the first and is passed over, then to 2 at the second and is queued.
            if (++up.standing < Needed(up)) continue;
            up.supported = true;
            _queue.push_back(index);
        }
    }
    return moving;
}

bool DestructionKit::BringDownUnheld() {
    // Whatever nothing has held for a while comes down; it holds its own dependents until
    // it has moved.
    bool waiting = false;
    const double now = GetWorld().GetClock().Time();
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        Slot& slot = _slots[i];
        if (slot.state != State::Resting || !Present(slot)) continue;
        if (slot.supported) {
            // Support that comes back clears the timer, so a later loss gets the full hold again.
            slot.unsupportedSince = -1.0;
            continue;
        }
        // Starts the hold once and leaves it running: unheld since 10.0 with a hold of 0.25, the
        // piece falls at the first look from 10.25 on. With a hold of 0 it falls in this same
        // pass.
        if (slot.unsupportedSince < 0.0) slot.unsupportedSince = now;
        waiting = true;  // look again until it holds or falls
        if (now - slot.unsupportedSince >= static_cast<double>(_holdSeconds)) {
            SetLoose(static_cast<int>(i), PieceActivation::Support);
        }
    }
    return waiting;
}

// --- Breaking -------------------------------------------------------------------------------

void DestructionKit::SetLoose(int index, PieceActivation cause) {
    Slot& slot = _slots[static_cast<std::size_t>(index)];
    // A piece is released, counted and reported once; further calls, including those made by an
    // operation during Report, end here.
    if (slot.state != State::Resting) return;
    slot.state = State::Loose;
    slot.supported = false;
    ++_activatedCount;
    slot.cause = cause;
    if (Rigidbody* body = slot.body.Get()) {
        body->SetIsKinematic(false);
        // Woken after it has become dynamic, because a body left asleep would hang in the air.
        body->WakeUp();
    }
    // Makes the next OnUpdate look at what rested on this piece.
    _watching = true;
    // Comes last, since the operations it calls may destroy the piece; the slot is not used after
    // it.
    if (FracturePiece* piece = slot.piece.Get()) Report(*piece);
}

void DestructionKit::ActivateByImpact(FracturePiece& piece) {
    // An index means something only in the kit that gave it out, so pieces of other kits are
    // ignored.
    if (piece._kit == this) SetLoose(piece._index, PieceActivation::Impact);
}

void DestructionKit::Activate(FracturePiece& piece) {
    if (piece._kit == this) SetLoose(piece._index, PieceActivation::External);
}

void DestructionKit::OnExplosion(float strength, const Vector3& centre, float radius) {
    if (!_built || !IsActiveAndEnabled()) return;
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        Slot& slot = _slots[i];
        if (slot.state != State::Resting) continue;
        Rigidbody* body = slot.body.Get();
        FracturePiece* piece = slot.piece.Get();
        if (body == nullptr || piece == nullptr || body->Actor() == nullptr) continue;
        // Measured to the nearest point of the piece's box, so a large piece is reached even when
        // its centre lies outside the radius.
        const float distance = DistanceToBox(*body->Actor()->body, centre);
        if (radius > 0.0f && distance > radius) continue;
        // Falls off in a straight line: strength 100 and radius 10 leave 60 at distance 4, enough
        // for a threshold of 60 but not 61. A radius of zero or less means no limit and no
        // falloff.
        const float force = radius > 0.0f ? strength * (1.0f - distance / radius) : strength;
        if (force < piece->ExplosionForce()) continue;
        SetLoose(static_cast<int>(i), PieceActivation::Explosion);
        // Fetched again because the operations run by SetLoose may have destroyed the body. It is
        // given the full strength with centre and radius, not the reduced force used for the
        // threshold.
        if (Rigidbody* loose = slot.body.Get()) loose->AddExplosionForce(strength, centre, radius);
    }
}

void DestructionKit::Report(FracturePiece& piece) {
    // Tracks the object, so that its destruction by an operation can be noticed below.
    Ref<SceneObject> object(piece.Owner());
    for (std::size_t b = 0; b < _onActivation.size(); ++b) {
        SceneObject* target = _onActivation[b].target.Get();
        if (target == nullptr) continue;
        // Goes by index and reads the size each time, because an operation may add components and
        // upset an iterator. Every component that knows the operation is called, not just the
        // first.
        for (std::size_t c = 0; c < target->Components().size(); ++c) {
            Component* component = target->Components()[c].get();
            if (component->IsBeingDestroyed()) continue;
            auto* receiver = dynamic_cast<DestructionEventReceiver*>(component);
            if (receiver == nullptr) continue;
            const DestructionEventTable::Invoker* invoke =
                receiver->DestructionEventOperations().Find(_onActivation[b].operation);
            if (invoke == nullptr) continue;
            // One failing receiver is logged and the others still get the event.
            try {
                (*invoke)(*receiver, *object);
            } catch (const std::exception& ex) {
                Log::Error(component->Describe() + " " + _onActivation[b].operation + " failed: " + ex.what());
            }
            // With the piece's object gone there is nothing to hand on, so the remaining
            // components and bindings are skipped.
            if (!object) return;
        }
    }
}

// Only logs, once at the start, the bindings that Report would pass over in silence. A binding
// added later is not checked.
void DestructionKit::CheckBindings() const {
    for (const DestructionEventBinding& binding : _onActivation) {
        SceneObject* target = binding.target.Get();
        if (target == nullptr) {
            Log::Error(Describe() + ": an onActivation binding of '" + binding.operation + "' has no target");
            continue;
        }
        bool answered = false;
        for (const auto& component : target->Components()) {
            auto* receiver = dynamic_cast<DestructionEventReceiver*>(component.get());
            if (receiver != nullptr && receiver->DestructionEventOperations().Find(binding.operation) != nullptr) {
                answered = true;
            }
        }
        if (!answered) {
            Log::Error(Describe() + ": no component on '" + target->Path() + "' answers the operation '" +
                       binding.operation + "'");
        }
    }
}

// --- State ----------------------------------------------------------------------------------

const DestructionKit::Slot* DestructionKit::SlotOf(const FracturePiece& piece) const {
    if (piece._kit != this || piece._index < 0 || piece._index >= static_cast<int>(_slots.size())) return nullptr;
    return &_slots[static_cast<std::size_t>(piece._index)];
}

std::vector<FracturePiece*> DestructionKit::Pieces() const {
    std::vector<FracturePiece*> out;
    for (const Slot& slot : _slots) {
        // Destroyed pieces are left out, so a position in this list need not match the slot index.
        if (FracturePiece* p = slot.piece.Get()) out.push_back(p);
    }
    return out;
}

bool DestructionKit::IsResting(const FracturePiece& piece) const {
    const Slot* slot = SlotOf(piece);
    return slot != nullptr && slot->state == State::Resting;
}

bool DestructionKit::IsSupported(const FracturePiece& piece) const {
    const Slot* slot = SlotOf(piece);
    // The flag dates from the last Evaluate, or from SetLoose if that came later.
    return slot != nullptr && slot->state == State::Resting && slot->supported;
}

int DestructionKit::DependentCount(const FracturePiece& piece) const {
    const Slot* slot = SlotOf(piece);
    // Fixed when the graph is built; it does not drop as pieces fall.
    return slot != nullptr ? slot->dependentCount : 0;
}

int DestructionKit::SupporterCount(const FracturePiece& piece) const {
    const Slot* slot = SlotOf(piece);
    return slot != nullptr ? slot->supportCount : 0;
}

std::optional<PieceActivation> DestructionKit::ActivationOf(const FracturePiece& piece) const {
    const Slot* slot = SlotOf(piece);
    // A piece that was destroyed while resting has no cause either.
    if (slot == nullptr || slot->state != State::Loose) return std::nullopt;
    return slot->cause;
}

int DestructionKit::RestingCount() const {
    // Includes pieces that are switched off, as they keep their resting state.
    return static_cast<int>(std::count_if(_slots.begin(), _slots.end(),
                                          [](const Slot& s) { return s.state == State::Resting; }));
}

}  // namespace engine
