// The result interfaces of the guide's web fetchers: each fetcher reports to
// the one its owner (the guide data service) hands it. Not deleted through
// these interfaces.
#pragma once

class VCategoryAppSink {
 public:
  virtual void OnCategoryAppUpdated(bool ok, bool changed) = 0;

 protected:
  ~VCategoryAppSink() = default;
};

class VFriendRelevantAppSink {
 public:
  virtual void OnFriendRelevantAppUpdated(bool ok) = 0;

 protected:
  ~VFriendRelevantAppSink() = default;
};

class VRecentAppSink {
 public:
  virtual void OnRecentAppUpdated(bool ok) = 0;
  // The list changed because an application was started on this machine.
  virtual void OnRecentAppChanged() = 0;

 protected:
  ~VRecentAppSink() = default;
};

class VRecommendAppSink {
 public:
  virtual void OnRecommendAppUpdated(bool ok) = 0;

 protected:
  ~VRecommendAppSink() = default;
};
