// SPDX-License-Identifier: BSD-2-Clause
#include "filters/base/media_type.h"

#include <cstring>

namespace velm {

HRESULT CopyMediaTypeInto(AM_MEDIA_TYPE* to, const AM_MEDIA_TYPE& from) {
    *to = from;
    to->pbFormat = nullptr;
    to->cbFormat = 0;
    if (from.cbFormat != 0 && from.pbFormat != nullptr) {
        to->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(from.cbFormat));
        if (to->pbFormat == nullptr) {
            to->pUnk = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(to->pbFormat, from.pbFormat, from.cbFormat);
        to->cbFormat = from.cbFormat;
    }
    if (to->pUnk != nullptr) to->pUnk->AddRef();
    return S_OK;
}

void FreeMediaTypeContents(AM_MEDIA_TYPE& type) {
    if (type.pbFormat != nullptr) CoTaskMemFree(type.pbFormat);
    type.pbFormat = nullptr;
    type.cbFormat = 0;
    if (type.pUnk != nullptr) type.pUnk->Release();
    type.pUnk = nullptr;
}

AM_MEDIA_TYPE* CreateMediaTypeCopy(const AM_MEDIA_TYPE& from) {
    auto* copy = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (copy == nullptr) return nullptr;
    if (FAILED(CopyMediaTypeInto(copy, from))) {
        CoTaskMemFree(copy);
        return nullptr;
    }
    return copy;
}

void DeleteMediaType(AM_MEDIA_TYPE* type) {
    if (type == nullptr) return;
    FreeMediaTypeContents(*type);
    CoTaskMemFree(type);
}

MediaType::MediaType() {
    std::memset(&type_, 0, sizeof type_);
}

MediaType::MediaType(const AM_MEDIA_TYPE& type) : MediaType() {
    if (FAILED(CopyMediaTypeInto(&type_, type))) std::memset(&type_, 0, sizeof type_);
}

MediaType::MediaType(const MediaType& other) : MediaType(other.type_) {}

MediaType& MediaType::operator=(const MediaType& other) {
    if (this == &other) return *this;
    FreeMediaTypeContents(type_);
    if (FAILED(CopyMediaTypeInto(&type_, other.type_))) std::memset(&type_, 0, sizeof type_);
    return *this;
}

MediaType::~MediaType() {
    FreeMediaTypeContents(type_);
}

void MediaType::SetTypes(REFGUID major, REFGUID sub) {
    type_.majortype = major;
    type_.subtype = sub;
}

bool MediaType::SetFormat(REFGUID formatType, const void* bytes, ULONG size) {
    if (type_.pbFormat != nullptr) CoTaskMemFree(type_.pbFormat);
    type_.pbFormat = nullptr;
    type_.cbFormat = 0;
    type_.formattype = formatType;
    if (size == 0) return true;
    type_.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(size));
    if (type_.pbFormat == nullptr) return false;
    std::memcpy(type_.pbFormat, bytes, size);
    type_.cbFormat = size;
    return true;
}

} // namespace velm
