// SPDX-License-Identifier: BSD-2-Clause
// AM_MEDIA_TYPE as a value: a MediaType owns its format block (and the
// reference of its pUnk) and copies them with itself. The free functions
// handle the records that the interfaces hand across in CoTaskMem.
#pragma once

#include <strmif.h>

namespace velm {

class MediaType {
  public:
    MediaType();
    explicit MediaType(const AM_MEDIA_TYPE& type);
    MediaType(const MediaType& other);
    MediaType& operator=(const MediaType& other);
    ~MediaType();

    const AM_MEDIA_TYPE& Get() const { return type_; }
    // The format block, replaced by a copy of bytes.
    bool SetFormat(REFGUID formatType, const void* bytes, ULONG size);
    void SetTypes(REFGUID major, REFGUID sub);
    AM_MEDIA_TYPE& Edit() { return type_; }
    bool IsSet() const { return !IsEqualGUID(type_.majortype, GUID_NULL); }

  private:
    AM_MEDIA_TYPE type_;
};

// Copies from into to (to's own contents are not freed first).
HRESULT CopyMediaTypeInto(AM_MEDIA_TYPE* to, const AM_MEDIA_TYPE& from);
// Frees the format block and the pUnk of a record, not the record.
void FreeMediaTypeContents(AM_MEDIA_TYPE& type);
// A CoTaskMem copy, for IEnumMediaTypes::Next and ConnectionMediaType's
// callers; null when out of memory.
AM_MEDIA_TYPE* CreateMediaTypeCopy(const AM_MEDIA_TYPE& from);
// Frees a record made by CreateMediaTypeCopy (or by another component the
// same way), with its contents.
void DeleteMediaType(AM_MEDIA_TYPE* type);

} // namespace velm
