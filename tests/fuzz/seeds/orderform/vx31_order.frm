============================================================================
                 CORVANE CHIP ORDER REQUEST FORM - VX31 FAMILY
============================================================================

Please make the chips named below with the configuration options and
the firmware images of this form. The images travel in the 7-Zip
archive sent with this form, each under the name of its file below; the
checksum and the CRC-32 of each image let you check what you received.

CUSTOMER
  Customer name           : Acme
  Customer code           : 0042

PART
  Part number             : VX31A64D
  Customer code on chip   : VX31A64

CONFIGURATION OPTIONS
  Boot selection          : APROM
  BOD                     : Enabled
  BOD reset               : Enabled
  BOD voltage             : 2.6V
  BOD hysteresis          : OFF
  Low-voltage reset (LVR) : Enabled
  Security lock           : Unlocked
  Data flash              : Enabled
  Data flash base address : 0x0000F000
  Data flash size         : 4.0 KB

CONFIGURATION WORDS
  Config0                 : 0xF18FFFFE
  Config1                 : 0x0000F000

  Config0 (erased value 0xFFFFFFFF; an option is switched on by a 0):
    bit 0        Data flash           0 = data flash on, 1 = off
    bit 1        Security lock        0 = locked, 1 = unlocked
    bit 7        Boot selection       0 = boot from LDROM, 1 = from APROM
    bit 20       BOD                  0 = brown-out detector enabled
    bit 21       BOD reset            0 = reset on brown-out enabled
    bits 22-25   BOD voltage          0 = 1.8V, 1 = 1.9V, 2 = 2.0V, 3 = 2.1V,
                                      4 = 2.2V, 5 = 2.4V, 6 = 2.6V, 7 = 2.8V,
                                      8 = 3.0V, 9 = 3.1V, 10 = 3.4V,
                                      11 = 3.6V, 12 = 3.7V, 13 = 3.9V,
                                      14 = 4.2V, 15 = 4.6V
    bit 26       BOD hysteresis       0 = off, 1 = on (60 mV)
    bit 27       LVR                  0 = low-voltage reset enabled
    other bits   reserved, always 1

  Config1:
    0x000FFFFF while data flash is off; otherwise the data flash base
    address in bits 9-19 (a multiple of 512 bytes), all other bits 0: the
    data flash starts at that address of the APROM.

IMAGES (checksum = low 16 bits of the byte sum; CRC-32 as IEEE 802.3)
  APROM
    File                  : /work/main/data/samples/app.bin
    Checksum              : 0xCF9C
    CRC-32                : 0x806E718E
  LDROM
    File                  : /work/main/data/samples/ldrom.bin
    Checksum              : 0xCE2D
    CRC-32                : 0x9D9B7A8F
  Data flash
    File                  : /work/main/data/samples/dataflash.bin
    Checksum              : 0xE78B
    CRC-32                : 0x415DF694
  SPI flash
    File                  : (not used)
    Checksum              : 0x0000
    CRC-32                : 0x00000000

APPROVAL
  The customer confirms the part, the options and the images above.

  Signature               : ________________________________
  Name and position       : ________________________________
  Date                    : ________________________________

  Received for Corvane    : ________________________________
  Date                    : ________________________________

Send this form file and its image archive (.7z) to Corvane unchanged.
============================================================================
Encoding:UTF-8|Version:1.0.0|Check:D0E85A32