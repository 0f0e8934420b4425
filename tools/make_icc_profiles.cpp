// Writes the ICC profiles the picture fixtures need: a wide-gamut RGB
// profile (gamma 1.8) to embed in a JPEG, the sRGB profile that ImageMagick
// converts to when it makes the reference pixels, and a CMYK device link,
// which claims CMYK but cannot start a transform to sRGB.
// Usage: make_icc_profiles WIDE.icc SRGB.icc CMYK-LINK.icc
#include <lcms2.h>

#include <cstdio>
#include <vector>

static bool save(cmsHPROFILE profile, const char* path)
{
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size))
        return false;
    std::vector<unsigned char> bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return false;
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.6400, 0.3300, 1.0}, {0.2100, 0.7100, 1.0}, {0.1500, 0.0600, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE wide = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(link, 4.3);
    cmsSetDeviceClass(link, cmsSigLinkClass);
    cmsSetColorSpace(link, cmsSigCmykData);
    cmsSetPCS(link, cmsSigCmykData);
    cmsToneCurve* identity = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* inks[4] = {identity, identity, identity, identity};
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 4);
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 4, inks));
    cmsWriteTag(link, cmsSigAToB0Tag, pipeline);
    cmsPipelineFree(pipeline);
    cmsFreeToneCurve(identity);
    const bool ok = save(wide, argv[1]) && save(srgb, argv[2]) && save(link, argv[3]);
    cmsFreeToneCurve(gamma);
    cmsCloseProfile(wide);
    cmsCloseProfile(srgb);
    cmsCloseProfile(link);
    return ok ? 0 : 1;
}
