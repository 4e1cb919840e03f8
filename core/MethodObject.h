// Handler objects of the event bus: each binds an owner and one of its member
// functions and unpacks the event's argument packet before the call.
#pragma once

#include <cstdint>

#include "core/EventPacket.h"

namespace __OrvixOEventPrivate {

class MethodObject {
 public:
  MethodObject(const MethodObject&) = delete;
  MethodObject& operator=(const MethodObject&) = delete;
  virtual ~MethodObject() = default;

  // Calls the member with the packet's arguments. False when the packet does
  // not have the member's shape (the member is then not called), else the
  // member's result.
  virtual bool Invoke(const void* data, uint32_t size) = 0;
  virtual void* GetObject() = 0;

  // The id that EventBus::AddHandler returned; written by whoever subscribed
  // the object.
  uint32_t m_handlerId = 0;
  uint32_t m_eventId = 0;

 protected:
  explicit MethodObject(uint32_t eventId) : m_eventId(eventId) {}
};

template <typename T>
class MethodObject0 : public MethodObject {
 public:
  using Method = bool (T::*)();
  MethodObject0(uint32_t eventId, T* owner, Method method)
      : MethodObject(eventId), m_owner(owner), m_method(method) {}

  bool Invoke(const void*, uint32_t) override { return (m_owner->*m_method)(); }
  void* GetObject() override { return m_owner; }

 private:
  T* m_owner;
  Method m_method;
};

template <typename T, typename A>
class MethodObject1 : public MethodObject {
 public:
  using Method = bool (T::*)(A);
  MethodObject1(uint32_t eventId, T* owner, Method method)
      : MethodObject(eventId), m_owner(owner), m_method(method) {}

  bool Invoke(const void* data, uint32_t size) override {
    A a{};
    if (!EventPacket::UnpackOne<A>(data, size, a)) return false;
    return (m_owner->*m_method)(a);
  }
  void* GetObject() override { return m_owner; }

 private:
  T* m_owner;
  Method m_method;
};

template <typename T, typename A, typename B>
class MethodObject2 : public MethodObject {
 public:
  using Method = bool (T::*)(A, B);
  MethodObject2(uint32_t eventId, T* owner, Method method)
      : MethodObject(eventId), m_owner(owner), m_method(method) {}

  bool Invoke(const void* data, uint32_t size) override {
    A a{};
    B b{};
    if (!EventPacket::UnpackTwo<A, B>(data, size, a, b)) return false;
    return (m_owner->*m_method)(a, b);
  }
  void* GetObject() override { return m_owner; }

 private:
  T* m_owner;
  Method m_method;
};

}  // namespace __OrvixOEventPrivate
