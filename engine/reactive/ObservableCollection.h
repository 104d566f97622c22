#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/reactive/CollectionEvent.h"
#include "engine/reactive/Observable.h"
#include "engine/reactive/Signal.h"

namespace engine {

/// A list that reports every element added or removed, and every change of its size.
///
/// Each change first updates the list, then raises its events: the add or remove event,
/// then the count change. So subscribers always see the list in its new state, and may
/// change it again from inside (those changes raise their own events). Elements are
/// read-only from outside, since a change that bypassed the events would go unseen.
template <typename T>
class ObservableCollection {
public:
    /// Iterator over the elements, in order.
    using const_iterator = typename std::vector<T>::const_iterator;

    /// An empty collection.
    ObservableCollection() = default;
    ObservableCollection(const ObservableCollection&) = delete;
    ObservableCollection& operator=(const ObservableCollection&) = delete;

    // --- Changing ------------------------------------------------------------------------
    /// Appends `value`.
    void Add(T value) { Insert(_items.size(), std::move(value)); }
    /// Puts `value` at `index` (0..Count()), moving later elements back.
    void Insert(std::size_t index, T value) {
        if (index > _items.size()) throw std::out_of_range("ObservableCollection::Insert: index past the end");
        _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
        _added.Raise(CollectionEvent<T>{index, _items[index]});
        _countChanged.Raise(_items.size());
    }
    /// Takes out the element at `index` (0..Count()-1).
    void RemoveAt(std::size_t index) {
        if (index >= _items.size()) throw std::out_of_range("ObservableCollection::RemoveAt: index past the end");
        CollectionEvent<T> removed{index, std::move(_items[index])};
        _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
        _removed.Raise(removed);
        _countChanged.Raise(_items.size());
    }
    /// Takes out the first element equal to `value`; false when there is none.
    bool Remove(const T& value) {
        const auto it = std::find(_items.begin(), _items.end(), value);
        if (it == _items.end()) return false;
        RemoveAt(static_cast<std::size_t>(it - _items.begin()));
        return true;
    }
    /// Takes out every element, reporting them last to first (so each index is where the
    /// element was when the ones after it had gone), then one count change to 0.
    void Clear() {
        if (_items.empty()) return;
        std::vector<T> removed = std::exchange(_items, {});
        for (std::size_t i = removed.size(); i-- > 0;) _removed.Raise(CollectionEvent<T>{i, removed[i]});
        _countChanged.Raise(_items.size());
    }

    // --- Reading -------------------------------------------------------------------------
    /// Number of elements.
    std::size_t Count() const { return _items.size(); }
    /// The element at `index`; throws std::out_of_range past the end.
    const T& operator[](std::size_t index) const { return _items.at(index); }
    /// First element.
    const_iterator begin() const { return _items.begin(); }
    /// One past the last element.
    const_iterator end() const { return _items.end(); }

    // --- Observing -----------------------------------------------------------------------
    /// Each element added, with the index it got.
    Observable<CollectionEvent<T>> ObserveAdd() const { return _added.AsObservable(); }
    /// Each element removed, with the index it had.
    Observable<CollectionEvent<T>> ObserveRemove() const { return _removed.AsObservable(); }
    /// The new element count after each change.
    Observable<std::size_t> ObserveCountChanged() const { return _countChanged.AsObservable(); }

private:
    std::vector<T> _items;
    Signal<CollectionEvent<T>> _added;
    Signal<CollectionEvent<T>> _removed;
    Signal<std::size_t> _countChanged;
};

}  // namespace engine
