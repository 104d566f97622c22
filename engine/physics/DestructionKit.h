#pragma once

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/physics/DestructionEventBinding.h"
#include "engine/physics/FracturePiece.h"
#include "engine/physics/IExplosionListener.h"

namespace engine {

class Collider;
class PhysicsWorld;
class Rigidbody;

namespace detail {
struct PhysicsActor;
}

/// Why a kit set a piece loose.
enum class PieceActivation {
    Impact,     ///< a moving body hit it harder than its threshold
    Explosion,  ///< an explosion's force reached it
    Support,    ///< everything that held it up had gone
    External,   ///< something else made its body dynamic
};

/// Holds the pre-cut pieces of a breakable structure at rest until something breaks them,
/// then sets them loose one by one and reports each as an event.
///
/// On its first frame the kit takes the pieces there are (later ones are not its own),
/// makes every piece's body kinematic and builds a support
/// graph from the contacts among the pieces and with what they stand on: a piece is held
/// up by each piece, static collider or kinematic body that touches it (within
/// `supportTolerance`) with its centre lower than the piece's own; it stays up while
/// `supportShare` of them still stand (and at least one). A piece is set loose
/// when a moving body hits it harder than its impact threshold, when an explosion's force
/// reaches it (PhysicsWorld::Explosion; the kit then gives it that force), or when
/// nothing has held it up for `holdSeconds`. A supporter stops holding once it has left the
/// simulation, been set loose (a piece the kit let go, or a body no longer kinematic: what
/// rests on loose rubble is left to the simulation, which decides whether it stands) or
/// moved more than `supportTolerance` from where it rested, so a collapse travels upwards
/// storey by storey. A piece whose object is
/// switched off is left alone (it holds nothing up meanwhile) until it is back.
///
/// Each piece set loose (once) is reported to every binding of `onActivation`: the named
/// operation of the components on the binding's target (see DestructionEventReceiverOf),
/// with the piece's scene object. Resting pieces cost nothing per frame: the kit only
/// looks at its graph when the simulation's bodies changed or a supporter is moving.
class DestructionKit final : public Component, public IExplosionListener {
    LONGSHOT_COMPONENT(DestructionKit)
public:
    DestructionKit();
    ~DestructionKit() override;

    /// Editor fields: pieces (empty: every FracturePiece below the kit's object),
    /// onActivation, supportTolerance, holdSeconds, supportShare.
    static void DescribeFields(FieldSet<DestructionKit>& f) {
        f.Optional("pieces", &DestructionKit::_authoredPieces);
        f.Optional("onActivation", &DestructionKit::_onActivation);
        f.Optional("supportTolerance", &DestructionKit::_supportTolerance);
        f.Optional("holdSeconds", &DestructionKit::_holdSeconds);
        f.Optional("supportShare", &DestructionKit::_supportShare);
    }

    // --- Settings --------------------------------------------------------------------------
    /// Gap still counted as contact, and how far a supporter may move before it stops
    /// holding, world units (default 0.05).
    float SupportTolerance() const { return _supportTolerance; }
    void SetSupportTolerance(float tolerance) { _supportTolerance = tolerance; }
    /// How long a piece hangs on after the last of its supports went, seconds of scaled time
    /// (default 0.25); a support back within that time keeps it up.
    float HoldSeconds() const { return _holdSeconds; }
    void SetHoldSeconds(float seconds) { _holdSeconds = seconds; }
    /// Adds an event binding (before or after the first frame).
    void AddActivationBinding(DestructionEventBinding binding) { _onActivation.push_back(std::move(binding)); }

    /// The share (0 to 1, default 0.5) of what held a piece up at rest that must still stand
    /// to keep it up; at least one supporter always must.
    float SupportShare() const { return _supportShare; }
    void SetSupportShare(float share) { _supportShare = share; }

    // --- State -----------------------------------------------------------------------------
    /// The pieces, in kit order (empty before the first frame).
    std::vector<FracturePiece*> Pieces() const;
    /// True while the kit holds `piece` at rest.
    bool IsResting(const FracturePiece& piece) const;
    /// True when the graph says something still holds the resting `piece` up.
    bool IsSupported(const FracturePiece& piece) const;
    /// How many pieces rest on `piece` (its dependents in the support graph).
    int DependentCount(const FracturePiece& piece) const;
    /// How many of the pieces hold `piece` up, plus the other things it stands on.
    int SupporterCount(const FracturePiece& piece) const;
    /// Why `piece` was set loose, or nothing while it rests (or is no piece of this kit).
    std::optional<PieceActivation> ActivationOf(const FracturePiece& piece) const;
    /// Pieces set loose so far.
    int ActivatedCount() const { return _activatedCount; }
    /// Pieces still held at rest.
    int RestingCount() const;
    /// The support graph as it stands: for each piece at rest, a line from where it is to
    /// where each of its supporters is (another piece, or the centre of a collider), for
    /// drawing it. Empty before the first frame.
    std::vector<std::pair<Vector3, Vector3>> SupportLinks() const;

    // --- Breaking --------------------------------------------------------------------------
    /// Sets a resting piece loose and reports it (as an impact).
    void ActivateByImpact(FracturePiece& piece);
    /// Sets a resting piece loose and reports it, for code that breaks pieces itself.
    void Activate(FracturePiece& piece);
    /// Sets loose every resting piece the explosion's force reaches at its threshold or
    /// more, and gives each the explosion force.
    void OnExplosion(float strength, const Vector3& centre, float radius) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    enum class State { Resting, Loose, Gone };
    /// Something that holds a piece up: another piece, or a collider (and its body).
    struct Support {
        int piece = -1;             // index of a supporting piece, -1 for something else
        Ref<Collider> collider;     // the supporting collider, for something else
        Ref<Rigidbody> body;        // its kinematic body
        bool hasBody = false;       // false for a static collider
        Vector3 rest{0.0f};         // the supporter's position at rest
    };
    struct Slot {
        Ref<FracturePiece> piece;
        Ref<Rigidbody> body;
        State state = State::Gone;
        bool supported = false;
        int standing = 0;                // supporters found standing in this evaluation
        double unsupportedSince = -1.0;  // scaled time the last support went, -1 while held
        PieceActivation cause = PieceActivation::External;  // why it was set loose
        Vector3 rest{0.0f};         // the body's position at rest
        int firstSupport = 0;       // range in _supports
        int supportCount = 0;
        int firstDependent = 0;     // range in _dependents
        int dependentCount = 0;
    };

    void BuildGraph();
    // The parts of BuildGraph.
    std::vector<FracturePiece*> GatherPieces();
    void HoldPieces(const std::vector<FracturePiece*>& pieces,
                    std::unordered_map<const detail::PhysicsActor*, int>& slotOfActor);
    void AddSupport(std::size_t index, const detail::PhysicsActor& self, const detail::PhysicsActor& other,
                    const std::unordered_map<const detail::PhysicsActor*, int>& slotOfActor,
                    std::vector<std::vector<int>>& dependents);
    void Evaluate();
    // The parts of Evaluate; the last two return whether to look again next frame.
    static bool Present(const Slot& slot);
    int Needed(const Slot& slot) const;
    void ForgetLostPieces();
    bool SpreadSupport();
    bool BringDownUnheld();
    bool Standing(const Support& support) const;
    void SetLoose(int index, PieceActivation cause);
    void Report(FracturePiece& piece);
    void CheckBindings() const;
    const Slot* SlotOf(const FracturePiece& piece) const;

    std::vector<Ref<FracturePiece>> _authoredPieces;
    std::vector<DestructionEventBinding> _onActivation;
    float _supportTolerance = 0.05f;
    float _holdSeconds = 0.25f;
    float _supportShare = 0.5f;

    std::vector<Slot> _slots;
    std::vector<Support> _supports;
    std::vector<int> _dependents;  // pieces resting on each piece, ranges per slot
    std::vector<int> _queue;       // scratch of Evaluate, sized once
    PhysicsWorld* _physics = nullptr;
    long long _seenChange = -1;
    bool _built = false;
    bool _listening = false;
    bool _watching = false;  // a supporter is moving: look again next frame
    int _activatedCount = 0;
};

}  // namespace engine
