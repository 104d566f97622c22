#pragma once

// The game's reactive library: signals, observable values and collections, the operators
// skip / where / delay, one-shot timers and the subscriptions that tie them to their owners.
//
// Written here rather than taken from a library because it has to fit the engine: delays and
// timers run on the game's scaled clock (so they freeze at time scale 0), delivery must not
// allocate, a subscriber's exception has to reach the code that raised the value, and every
// handle must stay harmless when the object it talks about is already gone.
//
// Everything runs on the main thread; nothing here is thread-safe.

#include "engine/reactive/CollectionEvent.h"
#include "engine/reactive/Observable.h"
#include "engine/reactive/ObservableCollection.h"
#include "engine/reactive/ObservableValue.h"
#include "engine/reactive/Signal.h"
#include "engine/reactive/SubscriberList.h"
#include "engine/reactive/Subscription.h"
#include "engine/reactive/SubscriptionBag.h"
#include "engine/reactive/Unit.h"
