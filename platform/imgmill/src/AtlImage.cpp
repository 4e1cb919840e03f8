#include "imgmill/atlimage.h"

#include "imgmill/ximage.h"

CImage::CImage() = default;
CImage::~CImage() = default;

HRESULT CImage::Load(LPCWSTR fileName) {
  Destroy();
  if (!fileName || !*fileName) return E_FAIL;
  auto image = std::make_unique<CxImage>();
  if (!image->Load(fileName) || !image->IsValid()) return E_FAIL;
  m_image = std::move(image);
  return S_OK;
}

void CImage::Destroy() { m_image.reset(); }

bool CImage::IsNull() const { return !m_image; }

int CImage::GetWidth() const { return m_image ? static_cast<int>(m_image->GetWidth()) : 0; }

int CImage::GetHeight() const { return m_image ? static_cast<int>(m_image->GetHeight()) : 0; }
