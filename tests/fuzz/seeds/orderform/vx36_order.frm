***********************************************************
**              Corvane VX36 Request Form                **
***********************************************************
Part No: VX36S32A(72KB Flash)
CUSTOMER CODE: VX36S32A-0042
CUSTOMER: Acme
FILE NAME: ord.bin, ord_SPIFlash.bin
MASK OPTION LIST:
	Config0: FFFFFFFF
		receiving data clock is delayed 1 half SPI0_CLK
		receiving data clock has no extra delay
		Voltage Detector Threshold: 3.0
		Watchdog: Enable
		Voltage Detector: Disable
		Protection On 8K Bytes Flash: Disable
		Security Lock: Disable

Checksum Information:
	Binary Code Checksum: 100402
	SPI Flash Checksum: 07EBBB

===DONOT==MODIFY==LINES==BELOW===
r0: FF FF FF FF
r2: FF FF FF FF
c0: FF FF FF FF
bin_filename: ord.bin
spiflash_filename: ord_SPIFlash.bin
===DONOT==MODIFY==LINES==ABOVE===

===========================================================
 
CUSTOMER'S   SIGNATURE:____________________DATE________
 
Corvane REPRESENTATIVE:____________________DATE________
 
===========================================================
 
ALL SOUND AND FEATURES ARE SUBJECT TO THE OTP SUBMITTED
Note:
Indemnification :
              The ordering company warrants that the programs, data, names
              and marks it supplies for this order infringe no patent,
              copyright, trade mark, mask work or other right of any third
              party. It shall defend, indemnify and hold Corvane harmless
              from and against every claim, suit, loss, damage, cost and
              expense, reasonable legal fees included, arising from such an
              infringement or alleged infringement, and shall notify Corvane
              in writing without delay of any claim it becomes aware of that
              concerns the products made under this order.
 
              Corvane keeps the masks and programming data made for the
              ordering company's ICs for as long as orders for them continue.
              When no order for a mask has been received for three years
              after its last delivery, Corvane may dispose of that mask and
              of the data belonging to it without further notice; a later
              order for the same code is then handled as a new order, with
              new mask charges and the lead time of a new order.
              The ordering company may ask Corvane in writing, before the
              three years have passed, to keep a mask for a longer period.
              Corvane will confirm any such extension in writing and may
              set a fee for it.
              Masks, tooling and data made by Corvane remain the property
              of Corvane, which shall not deliver ICs made with them to any
              other party without the ordering company's written consent.
              These terms apply in addition to Corvane's general terms of
              sale in force at the time of the order.
