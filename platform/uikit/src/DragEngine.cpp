/*
 * Turns a left press that travels far enough into a drag and carries it until drop, cancel or
 * hand-over to OLE. One shared State holds the press, then the running drag, and goes back to
 * empty at the end. OnLeftDown must come first, since OnMove starts a drag only from the element
 * it stored. OnMove then shifts the dragged element and lets TrackPath tell the elements under the
 * cursor, while OnLeftUp, Escape or a vanished source ends the drag. Message handlers can change
 * the tree or the drag itself, so the code holds references and checks the state again after
 * raising messages.
 */
#include "DragEngine.h"

#include <algorithm>
#include <cstdlib>

#include "Input.h"
#include "Log.h"
#include "winapi/input.h"
#include "winapi/ole.h"
#include "winapi/rect.h"
#include "winapi/sysmetrics.h"

namespace uikit::drag {

namespace {

// Either idle with at most a candidate press, or active with source and dragged set by Begin.
// Assigning State{} is the way back to idle, so a new field needs a default that means idle.
struct State {
  // The press that may become a drag.
  WeakElement candidate;
  POINT pressPoint{};
  bool refused = false;  // 603 gave nothing: no second query for this press
  // The running drag.
  bool active = false;
  // While the drop is delivered the drag has ended for the input: what the
  // target does then (a modal message box) takes the pointer and keys.
  bool dropping = false;
  // Weak, so the drag doesn't keep its source alive; users of it must cope with null.
  WeakElement source;
  ComPtr<ILXElement> dragged;
  // Saved by Begin and put back by Finish, because the drag forces the flag on.
  bool draggedWasTransparent = false;
  POINT lastPoint{};
  // The size and data from the source's answer to 601; they go unchanged into the target messages
  // and back to the source in 602.
  LXWORD dataSize = 0;
  LXWORD data = 0;
  HoverPath path;
  DWORD effect = DROPEFFECT_NONE;
  bool askedOut = false;  // 604 asked once per drag
};

// A single object that is assigned over but never replaced, so a State& stays valid even when a
// handler ends the drag in between. It has no lock, so calls belong on one thread.
State& S() {
  static State state;
  return state;
}

LXMessage DragMessage(UINT id, POINT point, DWORD keys) {
  LXMessage m = ElementCore::MakeMessage(id);
  m.words[3] = static_cast<LXWORD>(keys);
  // Words 4 and 5 are the point only for the drop-target messages; the
  // source's messages use them for answers and data.
  if (id >= LXM_DRAGENTER) {
    // For 703 at (120, 45) words 4 and 6 are 120, words 5 and 7 are 45. For 603 words 4 and 5 are
    // left for the answer.
    m.words[4] = point.x;
    m.words[5] = point.y;
  }
  m.words[6] = point.x;
  m.words[7] = point.y;
  return m;
}

// One drop-target message with its data words and a fresh effect slot.
DWORD SendTarget(ElementCore* e, UINT id, POINT point, DWORD keys, const LXMessage& words) {
  DWORD effect = DROPEFFECT_NONE;
  LXMessage m = DragMessage(id, point, keys);
  // The target answers through this pointer to a local, so it is good only until RaiseMessage
  // returns. A target that writes nothing leaves DROPEFFECT_NONE.
  m.words[LXDRAG_WORD_RESULT] = reinterpret_cast<LXWORD>(&effect);
  m.words[LXDRAG_WORD_SIZE] = words.words[LXDRAG_WORD_SIZE];
  m.words[LXDRAG_WORD_DATA] = words.words[LXDRAG_WORD_DATA];
  m.words[LXDRAG_WORD_ORIGIN] = words.words[LXDRAG_WORD_ORIGIN];
  // Keeps the element alive through its own handler, which may remove it from the tree.
  ComPtr<ILXElement> keep(e->PublicFace());
  e->RaiseMessage(m);
  return effect;
}

LXMessage DataWords() {
  LXMessage words{};
  words.words[LXDRAG_WORD_SIZE] = S().dataSize;
  words.words[LXDRAG_WORD_DATA] = S().data;
  words.words[LXDRAG_WORD_ORIGIN] = LXDRAG_ORIGIN_FRAMEWORK;
  return words;
}

ElementCore* HitAt(POINT point) {
  ElementCore* root = input::RootAtPoint(point);
  if (root == nullptr || root->IsDestroyed()) return nullptr;
  return root->HitTest(point);
}

void MoveDragged(POINT point) {
  State& s = S();
  ElementCore* e = ElementCore::FromElement(s.dragged);
  if (e != nullptr && !e->IsDestroyed() && e->IsFrameLevel() && e->Parent() != nullptr) {
    // Moves by the step since lastPoint: from (100, 100) to (107, 96) shifts the rectangle by +7
    // and -4. Begin sets lastPoint to the current point, so the first call shifts by nothing.
    RECT r = e->Rect();
    OffsetRect(&r, point.x - s.lastPoint.x, point.y - s.lastPoint.y);
    e->SetRect(r);
  }
  s.lastPoint = point;
}

void SendEnd(bool dropped) {
  State& s = S();
  ElementCore* source = s.source.Get();
  if (source == nullptr || source->IsDestroyed()) return;
  ComPtr<ILXElement> keep(source->PublicFace());
  LXMessage m = DragMessage(LXM_DRAGEND, s.lastPoint, 0);
  // Overwrites the point that DragMessage put into words 6 and 7: for 602, word 6 is 1 after a
  // drop and 0 after a cancel.
  m.words[4] = s.dataSize;
  m.words[5] = s.data;
  m.words[6] = dropped ? 1 : 0;
  m.words[7] = 0;
  source->RaiseMessage(m);
}

void Finish() {
  State& s = S();
  if (ElementCore* e = ElementCore::FromElement(s.dragged)) {
    e->SetMouseTransparent(s.draggedWasTransparent);
  }
  // Holds the reference until the function returns, so the release happens after the state is
  // idle. Anything it sets off then finds no running drag.
  const ComPtr<ILXElement> dragged = std::move(s.dragged);
  s = State{};
}

void Cancel(POINT point, DWORD keys) {
  State& s = S();
  if (!s.active) return;
  // The targets hear 702 before the source hears 602, and Finish comes last because both messages
  // need the data words and the source.
  LeavePath(s.path, point, keys, DataWords());
  SendEnd(false);
  Finish();
}

// The cursor left every framework window: the source may hand over an OLE
// data object and drop source, and the drag goes on as DoDragDrop.
bool GoOutside(POINT point, DWORD keys) {
  State& s = S();
  if (s.askedOut) return false;
  // Set before the message goes out, so a move handled during it can't ask a second time.
  s.askedOut = true;
  ElementCore* source = s.source.Get();
  if (source == nullptr || source->IsDestroyed()) return false;
  ComPtr<ILXElement> keep(source->PublicFace());
  LXMessage out = DragMessage(LXM_DRAGOUT, point, keys);
  source->RaiseMessage(out);
  ComPtr<IDataObject> data;
  ComPtr<IDropSource> dropSource;
  // Attach takes over the references the source placed in words 4 and 5, so they are released on
  // every return below. If one is missing, the drag goes on inside the framework.
  data.Attach(reinterpret_cast<IDataObject*>(out.words[4]));
  dropSource.Attach(reinterpret_cast<IDropSource*>(out.words[5]));
  if (!data || !dropSource || !s.active) return false;
  // DoDragDrop runs its own loop and reports to drop targets through OLE, so the framework's path
  // is closed first.
  LeavePath(s.path, point, keys, DataWords());
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT hr =
      DoDragDrop(data, dropSource, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
  if (!s.active) return true;  // cancelled meanwhile (the source went)
  GetCursorPos(&s.lastPoint);
  // Only DRAGDROP_S_DROP counts as a drop; a cancel or an error reports 0 to the source.
  SendEnd(hr == DRAGDROP_S_DROP);
  Finish();
  return true;
}

bool Begin(ElementCore* pressed, POINT point, DWORD keys) {
  State& s = S();
  ComPtr<ILXElement> keep(pressed->PublicFace());
  LXMessage query = DragMessage(LXM_DRAGQUERY, point, keys);
  pressed->RaiseMessage(query);
  ComPtr<ILXElement> dragged;
  dragged.Attach(reinterpret_cast<ILXElement*>(query.words[4]));
  if (!dragged || pressed->IsDestroyed()) {
    // Stays set until the next OnLeftDown, so further moves of this press don't repeat the query.
    s.refused = true;
    return false;
  }
  LXMessage begin = DragMessage(LXM_DRAGBEGIN, point, keys);
  pressed->RaiseMessage(begin);
  s.active = true;
  s.source = pressed->Weak();
  s.dragged = dragged;
  s.dataSize = begin.words[5];
  s.data = begin.words[6];
  s.lastPoint = point;
  if (ElementCore* e = ElementCore::FromElement(dragged)) {
    // The dragged element sits under the cursor and would otherwise be hit instead of the target
    // below it.
    s.draggedWasTransparent = e->IsMouseTransparent();
    e->SetMouseTransparent(true);
  }
  // The engine takes the button release later, so the pressed state is cleared here.
  pressed->SetControlStateBit(LXSTATE_PRESSED, false);
  return true;
}

}  // namespace

std::u16string CursorForEffect(DWORD effect) {
  // The order decides when several bits are set: move goes before copy, copy before link. MOVE |
  // COPY gives "dragmove", no known bit gives "no".
  if (effect & DROPEFFECT_MOVE) return u"dragmove";
  if (effect & DROPEFFECT_COPY) return u"dragcopy";
  if (effect & DROPEFFECT_LINK) return u"draglink";
  return u"no";
}

// Compares the old and the new path. With old window, A, B and new window, C, first B and then A
// get 702, C gets 701, then C gets 703 as the hit element; the window hears nothing.
DWORD TrackPath(HoverPath& path, ElementCore* hit, POINT point, DWORD keys, const LXMessage& words) {
  std::vector<ElementCore*> fresh = input::PathToElement(hit);
  std::vector<ComPtr<ILXElement>> keep;
  for (ElementCore* e : fresh) keep.emplace_back(e->PublicFace());
  std::vector<ElementCore*> old;
  for (const auto& w : path.elements) {
    if (ElementCore* e = w.Get()) {
      old.push_back(e);
      keep.emplace_back(e->PublicFace());
    }
  }
  // The new path is stored before any message, so a nested call from a handler compares against it
  // and doesn't repeat these messages.
  path.elements.clear();
  for (ElementCore* e : fresh) path.elements.push_back(e->Weak());
  DWORD effect = DROPEFFECT_NONE;
  for (auto it = old.rbegin(); it != old.rend(); ++it) {
    if (std::find(fresh.begin(), fresh.end(), *it) != fresh.end()) continue;
    if (!(*it)->IsDestroyed()) SendTarget(*it, LXM_DRAGLEAVE, point, keys, words);
  }
  for (ElementCore* e : fresh) {
    if (std::find(old.begin(), old.end(), e) != old.end()) continue;
    if (!e->IsDestroyed()) effect = SendTarget(e, LXM_DRAGENTER, point, keys, words);
  }
  // The answer to 703 replaces those given to 701, so the innermost element decides.
  if (hit != nullptr && !hit->IsDestroyed()) {
    effect = SendTarget(hit, LXM_DRAGOVER, point, keys, words);
  }
  return effect;
}

DWORD DropOn(HoverPath& path, ElementCore* hit, POINT point, DWORD keys, const LXMessage& words) {
  DWORD effect = DROPEFFECT_NONE;
  if (hit != nullptr && !hit->IsDestroyed()) {
    effect = SendTarget(hit, LXM_DROP, point, keys, words);
  }
  // No 702 follows: for the elements on the path the drop ends the drag, and only the hit element
  // is told.
  path.elements.clear();
  return effect;
}

void LeavePath(HoverPath& path, POINT point, DWORD keys, const LXMessage& words) {
  std::vector<ComPtr<ILXElement>> old;
  for (const auto& w : path.elements) {
    if (ElementCore* e = w.Get()) old.emplace_back(e->PublicFace());
  }
  // Emptied before the messages, so a nested call finds nothing left to leave.
  path.elements.clear();
  for (auto it = old.rbegin(); it != old.rend(); ++it) {
    ElementCore* e = ElementCore::FromElement(*it);
    if (e != nullptr && !e->IsDestroyed()) SendTarget(e, LXM_DRAGLEAVE, point, keys, words);
  }
}

void OnLeftDown(ElementCore* pressed, POINT point) {
  State& s = S();
  // A running drag keeps its own press data; a second press doesn't disturb it.
  if (s.active) return;
  s.candidate = pressed ? pressed->Weak() : WeakElement();
  s.pressPoint = point;
  s.refused = false;
}

bool OnMove(POINT point, DWORD keys) {
  State& s = S();
  if (s.dropping) return false;
  if (!s.active) {
    ElementCore* pressed = s.candidate.Get();
    if (pressed == nullptr || s.refused || pressed->IsDestroyed()) return false;
    // One axis must exceed its limit: with a limit of 4, a move of 4 pixels isn't a drag yet and 5
    // is. False leaves the move to the input layer.
    if (std::labs(point.x - s.pressPoint.x) <= GetSystemMetrics(SM_CXDRAG) &&
        std::labs(point.y - s.pressPoint.y) <= GetSystemMetrics(SM_CYDRAG)) {
      return false;
    }
    if (!Begin(pressed, point, keys)) return false;
  }
  MoveDragged(point);
  const LXMessage words = DataWords();
  s.effect = TrackPath(s.path, HitAt(point), point, keys, words);
  // Comes after TrackPath, so the elements just left have had their 702. The drag may be over when
  // this returns, hence no use of the state afterwards.
  if (input::RootAtPoint(point) == nullptr) (void)GoOutside(point, keys);
  return true;
}

bool OnLeftUp(POINT point, DWORD keys) {
  State& s = S();
  if (s.dropping) return false;
  // Done even without a drag, so moves after the release can't start one.
  s.candidate.Reset();
  if (!s.active) return false;
  const LXMessage words = DataWords();
  if (point.x != s.lastPoint.x || point.y != s.lastPoint.y) {
    MoveDragged(point);
    s.effect = TrackPath(s.path, HitAt(point), point, keys, words);
  }
  // Looked up again because handlers called by TrackPath may have changed the tree.
  ElementCore* hit = HitAt(point);
  ComPtr<ILXElement> keep(hit ? hit->PublicFace() : nullptr);
  s.dropping = true;
  DropOn(s.path, hit, point, keys, words);
  // If the drop handler removed the source, OnSubtreeGone has already ended the drag. SendEnd then
  // finds no source and Finish resets an idle state.
  S().dropping = false;
  SendEnd(true);
  Finish();
  return true;
}

bool OnKeyDown(UINT vk) {
  if (!S().active || S().dropping) return false;
  if (vk == VK_ESCAPE) Cancel(S().lastPoint, 0);
  // A running drag swallows all keys, though only Escape acts. During the drop they pass, so a
  // message box opened by the target can be used.
  return true;
}

void OnSubtreeGone(ElementCore* core) {
  State& s = S();
  if (!s.active) {
    ElementCore* c = s.candidate.Get();
    // Before the drag starts, only the remembered press has to be forgotten; nobody has been told
    // anything yet.
    if (c != nullptr && (c == core || core->IsAncestorOf(c))) s.candidate.Reset();
    return;
  }
  // The dragged element may be hidden (a source drags an invisible stand-in).
  ElementCore* source = s.source.Get();
  // A source that is already gone counts as leaving too, since nobody remains to receive 602.
  if (source == nullptr || source == core || core->IsAncestorOf(source)) {
    UIKIT_LOG(2, u"drag cancelled: its source left the tree");
    Cancel(s.lastPoint, 0);
  }
}

bool IsDragging() { return S().active && !S().dropping; }

std::u16string Cursor() { return CursorForEffect(S().effect); }

void Reset() {
  State& s = S();
  // Unlike Cancel this raises no message. The reference is moved out so that it is released after
  // the state is idle.
  const ComPtr<ILXElement> dragged = std::move(s.dragged);
  s = State{};
}

}  // namespace uikit::drag
